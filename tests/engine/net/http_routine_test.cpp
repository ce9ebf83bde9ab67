// A routine on a component sends through the App's HTTP service and resumes when the exchange ends; the
// frame loop moves the transfer on, and a routine that ends early takes its transfer with it.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/app.hpp"
#include "engine/net/http.hpp"
#include "engine/runtime/routine.hpp"
#include "tests/support/peer_server.hpp"

namespace {

using eng::net::HttpHandle;
using eng::net::HttpRequest;

struct Fetcher : eng::Component {
  std::string url;
  bool finished = false;
  bool ok = false;
  std::string answer;
  int frameSent = 0;
  int frameDone = 0;

  eng::Routine fetch() {
    HttpHandle h = eng::net::httpService()->send(HttpRequest::get(url));
    frameSent = eng::Time::frameCount();
    co_await eng::net::waitHttp(h);
    frameDone = eng::Time::frameCount();
    finished = true;
    ok = h.succeeded();
    answer = std::string(h.text());
  }
};

class HttpRoutine : public wwtest::PeerTest {
 protected:
  // Frames until `done`, waiting on the service's sockets between them, at most 20 s of real time.
  template <class F>
  bool runUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      eng::net::httpService()->waitForActivity(std::chrono::milliseconds(20));
      app.step();
    }
    return true;
  }

  eng::App app;
};

TEST_F(HttpRoutine, TheRoutineWaitsOverFramesForTheExchange) {
  peer.script(wwtest::Json{{"/echo", {{"*", {{"delay", 0.2}, {"body", "late"}}}}}});
  ASSERT_TRUE(app.start());
  Fetcher* f = app.runtime().createObject("fetcher")->addComponent<Fetcher>();
  f->url = peer.origin() + "/echo";
  f->startRoutine(f->fetch());
  ASSERT_TRUE(runUntil([&] { return f->finished; }));
  EXPECT_TRUE(f->ok);
  EXPECT_EQ(f->answer, "late");
  EXPECT_GT(f->frameDone, f->frameSent + 1);  // frames went on while the peer waited
  EXPECT_EQ(eng::net::httpService()->inFlight(), 0u);
}

TEST_F(HttpRoutine, DestroyingTheComponentCancelsItsRequest) {
  peer.script(wwtest::Json{{"/echo", {{"*", {{"hang", 20}}}}}});
  ASSERT_TRUE(app.start());
  eng::Object* o = app.runtime().createObject("fetcher");
  Fetcher* f = o->addComponent<Fetcher>();
  f->url = peer.origin() + "/echo";
  f->startRoutine(f->fetch());
  ASSERT_TRUE(runUntil([&] { return peer.journal().size() == 1; }));
  EXPECT_EQ(eng::net::httpService()->inFlight(), 1u);
  app.runtime().destroy(o);
  app.step();
  EXPECT_EQ(eng::net::httpService()->inFlight(), 0u);
}

}  // namespace
