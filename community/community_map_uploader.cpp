/*
 * Runs one coroutine per upload: it shows the progress panel, packs layout, scene record and
 * terrain, then awaits the service requests one after another. Each request reports into an Answer
 * held in the coroutine's frame, which is read once the request has ended. The component may be
 * gone after a wait, so a self reference is tested before members are touched again. Every early
 * exit of the routine that still has a component switches to the failed panel, and the ready mark
 * goes out only after metadata, terrain and thumbnail have all succeeded. The thumbnail is first
 * cut out of its sprite's texture into a separate one.
 */
#include "community/community_map_uploader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "community/map_api_client.hpp"
#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/math/math.hpp"
#include "engine/platform/app_version.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "terrain/serialization.hpp"
#include "terrain/terrain_setter.hpp"

namespace game {

namespace {

// An unset widget reads as empty text, so a scene without a name or author field still uploads,
// with that value blank.
std::string textOf(const eng::Ref<eng::UiText>& widget) {
  const eng::UiText* t = widget.get();
  return t ? t->text : std::string();
}

// What one request's callback reported; lives in the upload routine's frame while the request runs in it.
struct Answer {
  // Starts as false, so a request that ends without calling back counts as failed. The callback
  // holds this object's address: an Answer must stay where it is until its request has ended,
  // which is why each one is declared outside the block that awaits.
  bool ok = false;
  std::string error;
  MapApiClient::Callback callback() {
    return [this](bool answered, const std::string& why) {
      ok = answered;
      error = why;
    };
  }
};

// The terrain blob of the live terrain; empty when there is none to give (the export logs why).
std::vector<std::uint8_t> terrainBlob(const Vellacraft::TerrainSetter* setter) {
  if (!setter) return {};
  std::optional<Vellacraft::TerrainFileData> record = setter->Export();
  if (!record) return {};
  std::string why;
  std::optional<eng::io::Bytes> blob = Vellacraft::Serialization::SerializeCompressed(*record, &why);
  if (!blob) {
    eng::log::error("UploadMap: the terrain could not be packed: " + why);
    return {};
  }
  // Moved out of the optional, since returning *blob as it stands would copy the whole terrain.
  return std::move(*blob);
}

// Clamps before scaling, because a value outside 0..1 would not fit the byte: 1.2 gives 255 and
// -0.1 gives 0. Rounds to nearest rather than cutting off, so 0.5 becomes 127.5 and then 128.
std::uint8_t byteOf(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void CommunityMapUploader::OnUploadMap() {
  if (isUploading()) return;
  if (!_TerrainSetter) _TerrainSetter = eng::findObjectOfType<Vellacraft::TerrainSetter>();
  if (!_TerrainSetter) return;
  // The id is what isUploading asks about, so it has to be stored for the check at the top to stop
  // a second press.
  upload_ = startRoutine(UploadMap());
}

eng::Routine CommunityMapUploader::UploadMap() {
  // Tested after each awaited request. The fail lambda and the panel fields go through the bare
  // this pointer, so they may be used after a wait only once this reference has proved that the
  // component still exists.
  const eng::Ref<CommunityMapUploader> self = this;
  ChangeCanvas(_UploadingMapCanvas.get());
  const std::string mapKey = eng::uuid4();
  eng::log::info("Test upload, mapKey = " + mapKey);
  const auto fail = [this] { ChangeCanvas(_UploadingFailedCanvas.get()); };

  // The payloads, all built before anything is sent.
  const std::string mapName = textOf(mapNameText);
  const std::string author = textOf(authorText);
  const GameController* hub = GameController::_I.get();
  SandboxController* sandbox = hub ? hub->SandboxController() : nullptr;
  if (!sandbox) {
    eng::log::error("UploadMap failed: the scene has no sandbox controller");
    fail();
    co_return;
  }
  // Nothing suspends between here and the terrain export, so layout, scene record and terrain
  // describe the same moment even if the player goes on building during the requests.
  std::string layout = sandbox->GetCommunityMapLayout();
  std::string sceneItem = sandbox->CreateSceneCommunityMapJson(mapName);
  std::vector<std::uint8_t> terrain = terrainBlob(_TerrainSetter.get());

  // Only the player's own save is theirs to share; a downloaded map keeps its uploader as owner.
  if (SavedValues::ActualOpenedLevelOwnerId != SavedValues::pId) {
    eng::log::info("CANNOT UPLOAD! you are not the owner! owner ID: " + SavedValues::ActualOpenedLevelOwnerId +
                   " /// my ID: " + SavedValues::pId);
    fail();
    co_return;
  }

  Answer metadata;
  {
    // Looked up again for each request instead of being kept across the waits, as the instance may
    // have changed meanwhile. The block also ends the request object before the next step, while
    // the answer outside it lives on.
    const MapApiClient* client = MapApiClient::Instance.get();
    if (!client) {
      eng::log::error("UploadMapMetadata failed: no community-map client");
      fail();
      co_return;
    }
    // Named, not temporaries of the awaited expression: the compiler mishandles those inside coroutines.
    eng::Routine request = client->UploadMapMetadata(mapKey, mapName, author, eng::applicationVersion(),
                                                     std::move(layout), std::move(sceneItem), metadata.callback());
    co_await std::move(request);
  }
  if (!self) co_return;
  if (!metadata.ok) {
    eng::log::error("UploadMapMetadata failed: " + metadata.error);
    fail();
    co_return;
  }
  eng::log::info("UploadMapMetadata OK");

  Answer terrainSent;
  {
    const MapApiClient* client = MapApiClient::Instance.get();
    if (!client) {
      eng::log::error("UploadTerrain failed: no community-map client");
      fail();
      co_return;
    }
    eng::Routine request = client->UploadTerrain(mapKey, std::move(terrain), terrainSent.callback());
    co_await std::move(request);
  }
  if (!self) co_return;
  if (!terrainSent.ok) {
    eng::log::error("UploadTerrain failed: " + terrainSent.error);
    fail();
    co_return;
  }
  eng::log::info("UploadTerrain OK");

  bool thumbnailOk = false;
  // The bare pointer is good only because no wait lies between this lookup and the copy made from
  // it below.
  const eng::UiImage* picture = _Thumbnail.get();
  std::shared_ptr<eng::Texture> texture;
  if (!picture || !picture->sprite) {
    eng::log::info("Žádný thumbnail obrázek (_Thumbnail) není nastavený – krok 3 přeskočen.");
  } else {
    texture = CreateTextureFromImageSprite(picture);
    if (!texture)
      eng::log::warn("Thumbnail obrázek je nastavený, ale nepodařilo se z něj vytvořit texturu – thumbnail se "
                     "nenahraje.");
  }
  if (texture) {
    Answer thumbnail;
    {
      const MapApiClient* client = MapApiClient::Instance.get();
      if (!client) {
        eng::log::error("UploadThumbnail failed: no community-map client");
        fail();
        co_return;
      }
      eng::Routine request = client->UploadThumbnail(mapKey, texture, thumbnailJpgQuality, thumbnail.callback());
      co_await std::move(request);
    }
    // Drops the routine's hold on the pixel copy as soon as the request is over, also when the
    // component is gone, instead of keeping it through the ready request.
    texture.reset();
    if (!self) co_return;
    if (!thumbnail.ok) {
      eng::log::error("UploadThumbnail failed: " + thumbnail.error);
      fail();
      co_return;
    }
    eng::log::info("UploadThumbnail OK");
    thumbnailOk = true;
  }

  // Failed metadata or terrain requests have already returned above, so in practice thumbnailOk
  // decides here. With no sprite set, texture stays null, thumbnailOk stays false, and the upload
  // ends on the failed panel without a ready mark.
  if (!(metadata.ok && terrainSent.ok && thumbnailOk)) {
    fail();
    eng::log::warn("Mapa nebyla kompletně nahrána, něco selhalo (viz log výše).");
    co_return;
  }

  Answer ready;
  {
    const MapApiClient* client = MapApiClient::Instance.get();
    if (!client) {
      eng::log::error("MarkMapReady failed: no community-map client");
      fail();
      co_return;
    }
    eng::Routine request = client->MarkMapReady(mapKey, ready.callback());
    co_await std::move(request);
  }
  if (!self) co_return;
  if (!ready.ok) {
    eng::log::error("MarkMapReady failed: " + ready.error);
    fail();
    co_return;
  }

  // Persisted with the next save of the persisted values.
  ++SavedValues::_SandboxMapsUploaded;
  ChangeCanvas(_UploadingSuccessfulCanvas.get());
  eng::log::info("✅ Testovací mapa úspěšně nahrána (metadata + terrain + thumbnail). mapKey = " + mapKey);
}

std::shared_ptr<eng::Texture> CommunityMapUploader::CreateTextureFromImageSprite(const eng::UiImage* img) {
  if (!img || !img->sprite || !img->sprite->texture) return nullptr;
  const eng::Sprite& sprite = *img->sprite;
  const eng::Texture& source = *sprite.texture;
  // Each value is truncated on its own: x 10.7 and width 64.9 give 10 and 64, so the copy ends
  // before column 74. An x of -0.5 becomes 0 and passes the range test.
  const int x = eng::math::truncTowardZero(sprite.rect.x);
  const int y = eng::math::truncTowardZero(sprite.rect.y);
  const int width = eng::math::truncTowardZero(sprite.rect.width);
  const int height = eng::math::truncTowardZero(sprite.rect.height);
  // In 64 bits: a rectangle from outside the int range must not wrap into one that seems to fit.
  const long long right = static_cast<long long>(x) + width, top = static_cast<long long>(y) + height;
  // The right and top edges are exclusive, so x 64 with width 64 fits a texture 128 wide, while x
  // 65 does not. A width of 0.8 has been truncated to 0 and is refused here, before a texture of
  // no size is made.
  if (width < 1 || height < 1 || x < 0 || y < 0 || right > source.width() || top > source.height()) {
    eng::log::error("CreateTextureFromImageSprite failed: the rectangle " + std::to_string(x) + ", " +
                    std::to_string(y) + " (" + std::to_string(width) + " x " + std::to_string(height) +
                    ") does not lie within the texture of " + std::to_string(source.width()) + " x " +
                    std::to_string(source.height()));
    return nullptr;
  }
  auto copy = std::make_shared<eng::Texture>(width, height);
  std::vector<eng::Color> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      // Eight bits a channel, as the copy is meant to hold.
      const eng::Color c = source.getPixel(x + col, y + row);
      // Pixels are stored row by row in the order getPixel counts y, with no flip: at width 64,
      // row 2 and column 3 land at index 131.
      pixels[static_cast<std::size_t>(row) * width + col] =
          eng::Color(byteOf(c.r) / 255.0f, byteOf(c.g) / 255.0f, byteOf(c.b) / 255.0f, byteOf(c.a) / 255.0f);
    }
  copy->setPixels(std::move(pixels));
  return copy;
}

// Hiding all panels first keeps at most one of them visible; null simply leaves all three hidden.
void CommunityMapUploader::ChangeCanvas(eng::Object* pNewCanvas) {
  ResetAllCanvases();
  if (pNewCanvas) pNewCanvas->setActive(true);
}

void CommunityMapUploader::ResetAllCanvases() {
  for (const eng::Ref<eng::Object>* panel : {&_UploadingMapCanvas, &_UploadingFailedCanvas, &_UploadingSuccessfulCanvas})
    if (eng::Object* p = panel->get()) p->setActive(false);
}

// The quoted names are separate from the C++ identifiers, so renaming a member leaves its bound
// name as it was. The routine id is not bound, being state of the running upload.
void CommunityMapUploader::describe(eng::Binder<CommunityMapUploader>& b) {
  using U = CommunityMapUploader;
  b.base<eng::Component>()
      .field("mapNameText", &U::mapNameText)
      .field("authorText", &U::authorText)
      .field("_Thumbnail", &U::_Thumbnail)
      .field("_TerrainSetter", &U::_TerrainSetter)
      .field("thumbnailJpgQuality", &U::thumbnailJpgQuality)
      .field("_UploadingMapCanvas", &U::_UploadingMapCanvas)
      .field("_UploadingFailedCanvas", &U::_UploadingFailedCanvas)
      .field("_UploadingSuccessfulCanvas", &U::_UploadingSuccessfulCanvas)
      .method("OnUploadMap", &U::OnUploadMap)
      .method("ResetAllCanvases", &U::ResetAllCanvases);
}

}  // namespace game
