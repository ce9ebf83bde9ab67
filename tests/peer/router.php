<?php
// A loopback community-map service for tests, run by PHP's built-in server:
//
//   PEER_DIR=<folder> PEER_KEY=<key> PEER_PAGE_SIZE=<n> PEER_TOKEN=<t> php -S 127.0.0.1:<port> router.php
//
// It keeps its maps in <folder> (store.json, terrain/, thumbnails/), journals every request to
// <folder>/journal.jsonl and takes scripted answers from <folder>/script.json:
//
//   {"list_maps.php": {"2": {"status": 500, "body": "..."}}, "/echo": {"*": {"hang": 30}}}
//
// keyed by endpoint (file name under the API path, or the whole path elsewhere) and by the endpoint's request
// count from 1 ("*": every request). An answer may hold: "delay" (seconds before answering), "hang" (seconds
// of silence, then the connection closes), "status", "body", "body_base64", "body_size" (that many "x"),
// "content_type", "cut" (announce more bytes than are sent), "no_length" (announce no length), "redirect" (a Location, status 307 unless given).
// Without a scripted answer the endpoint answers like the real service, checking what the real one checks.
declare(strict_types=1);

const API_PATH = '/gamedata/tavel/api/';
const UUID_PATTERN = '/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/';
const METADATA_KEYS = ['map_key', 'name', 'author', 'app_version', 'json_layout', 'scene_item', 'player_id'];

// endpoint => [method, content type of the body or null]
const ENDPOINTS = [
    'save_map.php' => ['POST', 'application/json'],
    'upload_terrain.php' => ['POST', 'application/octet-stream'],
    'upload_thumbnail.php' => ['POST', 'multipart/form-data'],
    'mark_map_ready.php' => ['POST', 'application/x-www-form-urlencoded'],
    'list_maps.php' => ['GET', null],
    'get_map.php' => ['GET', null],
    'get_terrain.php' => ['GET', null],
    'get_thumbnail.php' => ['GET', null],
    'rate_map.php' => ['POST', 'application/json'],
    'get_my_map_stats.php' => ['GET', null],
];

$dir = (string)getenv('PEER_DIR');
if ($dir === '' || !is_dir($dir)) {
    http_response_code(500);
    echo "PEER_DIR is not a folder\n";
    return true;
}
$apiKey = (string)getenv('PEER_KEY');
$pageSize = max(1, (int)(getenv('PEER_PAGE_SIZE') ?: '10'));

$method = $_SERVER['REQUEST_METHOD'] ?? 'GET';
$uri = $_SERVER['REQUEST_URI'] ?? '/';
$path = (string)parse_url($uri, PHP_URL_PATH);
$rawQuery = $_SERVER['QUERY_STRING'] ?? '';

if ($path === '/__peer/ping') {
    header('Content-Type: text/plain');
    echo (string)getenv('PEER_TOKEN');
    return true;
}

// --- Helpers --------------------------------------------------------------------------------------------

function with_lock(string $dir, string $name, callable $fn)
{
    $h = fopen("$dir/$name.lock", 'c');
    flock($h, LOCK_EX);
    try {
        return $fn();
    } finally {
        flock($h, LOCK_UN);
        fclose($h);
    }
}

function write_atomic(string $file, string $bytes): void
{
    $tmp = $file . '.tmp' . getmypid();
    file_put_contents($tmp, $bytes);
    rename($tmp, $file);
}

function answer_json(int $status, array $record): bool
{
    http_response_code($status);
    header('Content-Type: application/json; charset=utf-8');
    echo json_encode($record, JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE);
    return true;
}

function fail(int $status, string $error): bool
{
    return answer_json($status, ['ok' => false, 'error' => $error]);
}

function media_type(): string
{
    $type = $_SERVER['CONTENT_TYPE'] ?? ($_SERVER['HTTP_CONTENT_TYPE'] ?? '');
    return strtolower(trim(explode(';', $type)[0]));
}

function load_store(string $dir): array
{
    $text = @file_get_contents("$dir/store.json");
    $store = $text === false ? null : json_decode($text, true);
    if (!is_array($store)) $store = ['next_seq' => 1, 'maps' => []];
    if (!isset($store['maps']) || !is_array($store['maps'])) $store['maps'] = [];
    return $store;
}

function save_store(string $dir, array $store): void
{
    write_atomic("$dir/store.json", json_encode($store, JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE));
}

// Changes the store under its lock; $fn gets the store by reference and returns the answer to give.
function change_store(string $dir, callable $fn): bool
{
    return with_lock($dir, 'store', function () use ($dir, $fn) {
        $store = load_store($dir);
        $answer = $fn($store);
        save_store($dir, $store);
        return $answer;
    });
}

function summary(array $m): array
{
    return [
        'map_key' => $m['map_key'], 'name' => $m['name'], 'author' => $m['author'],
        'downloads' => (int)$m['downloads'], 'rating_sum' => (int)$m['rating_sum'],
        'rating_count' => (int)$m['rating_count'], 'created_at' => $m['created_at'],
    ];
}

function query_key(): ?string
{
    $key = $_GET['map_key'] ?? null;
    return is_string($key) && preg_match(UUID_PATTERN, $key) ? $key : null;
}

// --- Journal --------------------------------------------------------------------------------------------

$body = file_get_contents('php://input');
$entry = [
    'method' => $method,
    'path' => $path,
    'query' => $rawQuery,
    'headers' => function_exists('getallheaders') ? getallheaders() : [],
    'body' => base64_encode($body === false ? '' : $body),
];
if ($_POST) $entry['form'] = $_POST;
if ($_FILES) {
    $files = [];
    foreach ($_FILES as $field => $f) {
        if (!is_string($f['name'] ?? null)) continue;
        $content = ($f['error'] === UPLOAD_ERR_OK) ? file_get_contents($f['tmp_name']) : '';
        $files[] = ['field' => $field, 'name' => $f['name'], 'type' => $f['type'], 'size' => $f['size'],
                    'error' => $f['error'], 'content' => base64_encode((string)$content)];
    }
    $entry['files'] = $files;
}
with_lock($dir, 'journal', function () use ($dir, $entry) {
    file_put_contents("$dir/journal.jsonl", json_encode($entry, JSON_UNESCAPED_SLASHES) . "\n", FILE_APPEND);
});

// --- Scripted answers -----------------------------------------------------------------------------------

$endpoint = str_starts_with($path, API_PATH) ? substr($path, strlen(API_PATH)) : $path;
$scripted = with_lock($dir, 'counts', function () use ($dir, $endpoint) {
    $counts = json_decode((string)@file_get_contents("$dir/counts.json"), true) ?: [];
    $n = ($counts[$endpoint] ?? 0) + 1;
    $counts[$endpoint] = $n;
    write_atomic("$dir/counts.json", json_encode($counts));
    $script = json_decode((string)@file_get_contents("$dir/script.json"), true) ?: [];
    $answers = $script[$endpoint] ?? [];
    return $answers[(string)$n] ?? ($answers['*'] ?? null);
});

if (is_array($scripted)) {
    if (isset($scripted['delay'])) usleep((int)(min((float)$scripted['delay'], 60.0) * 1e6));
    if (isset($scripted['hang'])) {
        // Silence; the connection closes when the worker is done (or the test ends the peer).
        $until = microtime(true) + min((float)$scripted['hang'], 120.0);
        while (microtime(true) < $until) usleep(50000);
        return true;
    }
    if (isset($scripted['redirect'])) {
        http_response_code((int)($scripted['status'] ?? 307));
        header('Location: ' . $scripted['redirect']);
        return true;
    }
    if (isset($scripted['status']) || isset($scripted['body']) || isset($scripted['body_base64']) ||
        isset($scripted['body_size'])) {
        $text = isset($scripted['body_base64']) ? base64_decode((string)$scripted['body_base64'])
              : (isset($scripted['body_size']) ? str_repeat('x', (int)$scripted['body_size'])
              : (string)($scripted['body'] ?? ''));
        http_response_code((int)($scripted['status'] ?? 200));
        header('Content-Type: ' . ($scripted['content_type'] ?? 'application/json; charset=utf-8'));
        if (!empty($scripted['cut'])) {
            header('Content-Length: ' . (strlen($text) + 1000));
            echo $text;
            flush();
            return true;
        }
        if (empty($scripted['no_length'])) header('Content-Length: ' . strlen($text));
        echo $text;
        return true;
    }
}

// --- Endpoints ------------------------------------------------------------------------------------------

if ($path === '/echo') {
    header('Content-Type: text/plain');
    echo 'ok';
    return true;
}
if (!str_starts_with($path, API_PATH) || !isset(ENDPOINTS[$endpoint])) return fail(404, 'no such endpoint');

$headers = array_change_key_case($entry['headers'], CASE_LOWER);
if (!isset($headers['x-api-key']) || !hash_equals($apiKey, (string)$headers['x-api-key']))
    return fail(401, 'invalid API key');
[$wantMethod, $wantType] = ENDPOINTS[$endpoint];
if ($method !== $wantMethod) {
    header('Allow: ' . $wantMethod);
    return fail(405, "method not allowed: use $wantMethod");
}
if ($wantType !== null && media_type() !== $wantType) return fail(415, "Content-Type must be $wantType");

switch ($endpoint) {
    case 'save_map.php':
        $data = json_decode((string)$body, true);
        if (!is_array($data) || array_is_list($data)) return fail(400, 'body is not a JSON object');
        if (array_keys($data) !== METADATA_KEYS) return fail(400, 'metadata keys must be ' . implode(',', METADATA_KEYS));
        foreach ($data as $k => $v)
            if (!is_string($v)) return fail(400, "$k must be a string");
        if (!preg_match(UUID_PATTERN, $data['map_key'])) return fail(400, 'map_key is not a UUID');
        return change_store($dir, function (array &$store) use ($data) {
            if (isset($store['maps'][$data['map_key']])) return fail(409, 'map_key already used');
            $store['maps'][$data['map_key']] = $data + [
                'downloads' => 0, 'rating_sum' => 0, 'rating_count' => 0,
                'created_at' => gmdate('Y-m-d H:i:s'), 'seq' => $store['next_seq']++,
                'ready' => false, 'has_terrain' => false, 'has_thumbnail' => false,
            ];
            return answer_json(200, ['ok' => true, 'error' => '']);
        });

    case 'upload_terrain.php':
    case 'upload_thumbnail.php':
        $key = query_key();
        if ($key === null) return fail(400, 'map_key is not a UUID');
        if ($endpoint === 'upload_terrain.php') {
            if ($body === false || $body === '') return fail(400, 'terrain is empty');
            $bytes = $body;
            $file = "$dir/terrain/$key.bin";
            $flag = 'has_terrain';
        } else {
            $f = $_FILES['thumbnail'] ?? null;
            if (!is_array($f) || !is_string($f['name'] ?? null) || $f['error'] !== UPLOAD_ERR_OK)
                return fail(400, 'no file part "thumbnail"');
            if ($f['name'] !== 'thumbnail.jpg') return fail(400, 'thumbnail file name must be thumbnail.jpg');
            $info = @getimagesize($f['tmp_name']);
            if (!is_array($info) || $info[2] !== IMAGETYPE_JPEG) return fail(400, 'thumbnail is not a JPEG picture');
            $bytes = (string)file_get_contents($f['tmp_name']);
            $file = "$dir/thumbnails/$key.jpg";
            $flag = 'has_thumbnail';
        }
        return change_store($dir, function (array &$store) use ($key, $bytes, $file, $flag) {
            if (!isset($store['maps'][$key])) return fail(404, 'no such map');
            if ($store['maps'][$key]['ready']) return fail(409, 'map is already published');
            @mkdir(dirname($file));
            write_atomic($file, $bytes);
            $store['maps'][$key][$flag] = true;
            return answer_json(200, ['ok' => true, 'error' => '']);
        });

    case 'mark_map_ready.php':
        $key = $_POST['map_key'] ?? null;
        if (!is_string($key) || !preg_match(UUID_PATTERN, $key)) return fail(400, 'map_key is not a UUID');
        return change_store($dir, function (array &$store) use ($key) {
            if (!isset($store['maps'][$key])) return fail(404, 'no such map');
            $m = &$store['maps'][$key];
            if (!$m['has_terrain'] || !$m['has_thumbnail']) return fail(409, 'terrain and thumbnail must come first');
            $m['ready'] = true;
            return answer_json(200, ['ok' => true, 'error' => '']);
        });

    case 'list_maps.php':
        $pageText = $_GET['page'] ?? '1';
        if (!is_string($pageText) || !ctype_digit($pageText)) return fail(400, 'page must be a number');
        $sort = $_GET['sort'] ?? 'newest';
        if (!in_array($sort, ['newest', 'most_downloaded', 'recommended'], true)) return fail(400, 'unknown sort');
        $search = $_GET['search'] ?? null;
        $player = $_GET['player_id'] ?? null;
        $store = with_lock($dir, 'store', fn() => load_store($dir));
        $maps = array_values(array_filter($store['maps'], function ($m) use ($search, $player) {
            if (!$m['ready']) return false;
            if (is_string($player) && $m['player_id'] !== $player) return false;
            if (is_string($search) && $search !== '' && stripos($m['name'], $search) === false) return false;
            return true;
        }));
        usort($maps, function ($a, $b) use ($sort) {
            if ($sort === 'most_downloaded' && $a['downloads'] !== $b['downloads']) return $b['downloads'] <=> $a['downloads'];
            if ($sort === 'recommended') {
                $ra = $a['rating_count'] > 0; $rb = $b['rating_count'] > 0;
                if ($ra !== $rb) return $rb <=> $ra;
                if ($ra) {
                    $c = ($b['rating_sum'] * $a['rating_count']) <=> ($a['rating_sum'] * $b['rating_count']);
                    if ($c !== 0) return $c;
                    if ($a['rating_count'] !== $b['rating_count']) return $b['rating_count'] <=> $a['rating_count'];
                }
            }
            return [$b['created_at'], $b['seq']] <=> [$a['created_at'], $a['seq']];
        });
        $totalPages = max(1, (int)ceil(count($maps) / $pageSize));
        $page = min(max(1, (int)$pageText), $totalPages);
        $entries = array_map('summary', array_slice($maps, ($page - 1) * $pageSize, $pageSize));
        return answer_json(200, ['ok' => true, 'page' => $page, 'total_pages' => $totalPages, 'maps' => $entries, 'error' => '']);

    case 'get_map.php':
        $key = query_key();
        if ($key === null) return fail(400, 'map_key is not a UUID');
        return change_store($dir, function (array &$store) use ($key) {
            if (!isset($store['maps'][$key]) || !$store['maps'][$key]['ready']) return fail(404, 'no such map');
            $m = &$store['maps'][$key];
            $m['downloads']++;
            return answer_json(200, ['ok' => true, 'error' => '',
                                     'map' => ['json_layout' => $m['json_layout'], 'scene_item' => $m['scene_item']]]);
        });

    case 'get_terrain.php':
    case 'get_thumbnail.php':
        $key = query_key();
        if ($key === null) return fail(400, 'map_key is not a UUID');
        $store = with_lock($dir, 'store', fn() => load_store($dir));
        if (!isset($store['maps'][$key]) || !$store['maps'][$key]['ready']) return fail(404, 'no such map');
        $terrain = $endpoint === 'get_terrain.php';
        $bytes = @file_get_contents($terrain ? "$dir/terrain/$key.bin" : "$dir/thumbnails/$key.jpg");
        if ($bytes === false) return fail(404, 'no such part');
        header('Content-Type: ' . ($terrain ? 'application/octet-stream' : 'image/jpeg'));
        header('Content-Length: ' . strlen($bytes));
        echo $bytes;
        return true;

    case 'rate_map.php':
        $data = json_decode((string)$body, true);
        if (!is_array($data) || array_is_list($data)) return fail(400, 'body is not a JSON object');
        $key = $data['map_key'] ?? null;
        if (!is_string($key) || !preg_match(UUID_PATTERN, $key)) return fail(400, 'map_key is not a UUID');
        $rating = $data['rating'] ?? null;
        if (!is_int($rating) || $rating < 1 || $rating > 5) return fail(400, 'rating must be 1 to 5');
        return change_store($dir, function (array &$store) use ($key, $rating) {
            if (!isset($store['maps'][$key]) || !$store['maps'][$key]['ready']) return fail(404, 'no such map');
            $store['maps'][$key]['rating_sum'] += $rating;
            $store['maps'][$key]['rating_count']++;
            return answer_json(200, ['ok' => true, 'error' => '']);
        });

    case 'get_my_map_stats.php':
        $player = $_GET['player_id'] ?? null;
        if (!is_string($player) || $player === '') return fail(400, 'player_id is missing');
        $store = with_lock($dir, 'store', fn() => load_store($dir));
        $total = 0;
        foreach ($store['maps'] as $m)
            if ($m['player_id'] === $player) $total += (int)$m['downloads'];
        return answer_json(200, ['ok' => true, 'total_downloads' => $total, 'error' => '']);
}
return fail(404, 'no such endpoint');
