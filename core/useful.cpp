/*
 * Implements static helpers that move encoded JSON and raw bytes to and from files, derive facts
 * about the platform, make and pack strings, and look up engine objects. The platform facts come
 * through one replaceable table of functions. Their results, except the app version, are cached in
 * class statics, so changing the table has to drop those caches too. The file helpers build on
 * each other: JSON text is encoded to bytes, and the bytes go through the same read and write
 * calls as other data.
 */
#include "core/useful.h"

#include <charconv>
#include <limits>
#include <regex>

#include "data/enc_str.h"
#include "platform/base/float_chars.h"
#include "platform/device/device_info.h"
#include "platform/scene/game_object.h"
#include "platform/scene/random.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/time.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/file_io.h"
#include "platform/ui/canvas_group.h"

namespace {

constexpr std::string_view kRandomChars = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The 46 basic hiragana, three UTF-8 bytes each.
constexpr std::string_view kHiragana =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん";

// 32 distinct Latin letters; encoder and decoder share this arrangement.
constexpr char kAlphaTable[] = "QwErTyUiOpAsDfGhJkLzXcVbNmqWeRtY";

Useful::DeviceQueries defaultQueries() {
    return {
        [] { return pf::DeviceInfo::appIdentifier(); },
        [] { return pf::DeviceInfo::appVersion(); },
        [] { return pf::DeviceInfo::operatingSystem(); },
        [] { return pf::DeviceInfo::internetReachability() == pf::NetReachability::NotReachable; },
        [] { return pf::Time::frameCount(); },
    };
}

// A function-local static is built on first use, so the table is ready whatever order other static
// objects are initialized in.
Useful::DeviceQueries& queries() {
    static Useful::DeviceQueries q = defaultQueries();
    return q;
}

// A character outside the table reads as 31, the value of the last letter Y, so decoding carries
// on instead of stopping.
int alphaIndex(char c) {
    for (int i = 0; i < 32; ++i)
        if (kAlphaTable[i] == c) return i;
    return 31;
}

}  // namespace

// ---- 1. Paths and files --------------------------------------------------------------------------

std::string Useful::DPath() {
    pf::DataFolder::Ensure();
    return pf::DataFolder::Path() + "/";
}

std::string Useful::PPath(std::string_view fileName) {
    return DPath() + std::string(fileName);
}

bool Useful::SaveFileBytes(const std::string& path, std::span<const uint8_t> bs) {
    return pf::WriteFileAtomic(path, bs);
}

std::optional<std::vector<uint8_t>> Useful::ReadFileBytes(const std::string& path) {
    return pf::ReadFile(path);
}

bool Useful::saveJsonToFile(std::string_view json, const std::string& path, int headBytes) {
    return SaveFileBytes(path, EncStr::EncDataToByte(json, headBytes));
}

std::string Useful::readJsonFromFile(const std::string& path, int headBytes) {
    const auto bytes = ReadFileBytes(path);
    return bytes ? EncStr::DecDataFrByte(*bytes, headBytes) : std::string{};
}

// ---- 3. Platform ---------------------------------------------------------------------------------

std::string Useful::OsidFromAppId(std::string_view appId) {
    // Captures the word before the last dot: com.abc.game gives abc. The pattern allows no hyphen
    // in the last segment, so com.abc.my-app gives "other".
    static const std::regex re(R"((\w+)\.\w+$)");
    std::match_results<std::string_view::const_iterator> m;
    if (std::regex_search(appId.begin(), appId.end(), m, re)) return m[1].str();
    return "other";
}

float Useful::SysVerFromDescription(std::string_view os) {
    // "OS 17.4.1" gives 17.4, while "OS 14" has no dotted number and gives the largest float.
    static const std::regex re(R"(\d+\.\d+)");
    std::match_results<std::string_view::const_iterator> m;
    constexpr float kNoVersion = std::numeric_limits<float>::max();
    if (!std::regex_search(os.begin(), os.end(), m, re)) return kNoVersion;
    const std::string text = m[0].str();
    float v = 0;
    const auto r = pf::FromChars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() ? v : kNoVersion;
}

const std::string& Useful::OSID() {
    if (!s_osid) s_osid = OsidFromAppId(queries().appIdentifier());
    return *s_osid;
}

float Useful::SysVerF() {
    // A negative value means not read yet. The pattern takes no sign, so a parsed version is never
    // negative, and the "no version" result is cached as well.
    if (s_sysVerF < 0) s_sysVerF = SysVerFromDescription(queries().operatingSystem());
    return s_sysVerF;
}

bool Useful::NotNetAvailable() {
    const int frame = queries().frameCount();
    if (frame != _notNetCheckFrame) {
        _notNetCheckFrame = frame;
        _isNotNet = queries().internetUnreachable();
    }
    return _isNotNet;
}

std::string Useful::AppVersion() {
    return queries().appVersion();
}

// A function left empty in q keeps the one in the table now, which may come from an earlier call.
void Useful::SetDeviceQueries(DeviceQueries q) {
    DeviceQueries& cur = queries();
    if (q.appIdentifier) cur.appIdentifier = std::move(q.appIdentifier);
    if (q.appVersion) cur.appVersion = std::move(q.appVersion);
    if (q.operatingSystem) cur.operatingSystem = std::move(q.operatingSystem);
    if (q.internetUnreachable) cur.internetUnreachable = std::move(q.internetUnreachable);
    if (q.frameCount) cur.frameCount = std::move(q.frameCount);
    // Answers from the old functions must not outlive them; -1 forces a new network test even when
    // the frame number has not moved.
    _notNetCheckFrame = -1;
    _isNotNet = false;
    s_sysVerF = -1;
    s_osid.reset();
}

void Useful::ResetForTests() {
    // The defaults go in first; the empty set passed next replaces none of them and serves only to
    // drop the caches.
    queries() = defaultQueries();
    SetDeviceQueries({});
}

// ---- 4. Random strings ---------------------------------------------------------------------------

std::string Useful::GenRandomStr(int length) {
    std::string out;
    for (int i = 0; i < length; ++i)
        out += kRandomChars[size_t(pf::Random::Range(0, int(kRandomChars.size())))];
    return out;
}

std::string Useful::GenRandomHiragana(int length) {
    constexpr int kCount = int(kHiragana.size() / 3);
    std::string out;
    // Cuts at multiples of three bytes, so each character in the table must take exactly three or
    // the output would be broken UTF-8.
    for (int i = 0; i < length; ++i) out += kHiragana.substr(size_t(pf::Random::Range(0, kCount)) * 3, 3);
    return out;
}

const char* Useful::alphatable() {
    return kAlphaTable;
}

std::string Useful::AlphabetEnc(std::string_view str) {
    const size_t bits = str.size() * 8;
    // Five bits go to a letter, highest first, and one extra letter takes the rest. "A" (01000001)
    // splits into 01000 and 001 padded to 00100, values 8 and 4, giving "OT". When no bits are
    // left over, as with empty text or 5 bytes, the extra letter is Q, value 0.
    std::string out(bits / 5 + 1, '\0');
    std::vector<uint8_t> sym(out.size(), 0);
    for (size_t i = 0; i < bits; ++i) {
        const int bit = (static_cast<uint8_t>(str[i / 8]) >> (7 - i % 8)) & 1;
        sym[i / 5] |= static_cast<uint8_t>(bit << (4 - i % 5));
    }
    for (size_t k = 0; k < sym.size(); ++k) out[k] = kAlphaTable[sym[k]];
    return out;
}

std::string Useful::AlphabetDec(std::string_view str) {
    // Rounding down drops the padding: 2 letters hold 10 bits and give 1 byte, 9 letters hold 45
    // bits and give 5.
    const size_t bytes = str.size() * 5 / 8;
    std::string out(bytes, '\0');
    for (size_t j = 0; j < bytes * 8; ++j) {
        const int bit = (alphaIndex(str[j / 5]) >> (4 - j % 5)) & 1;
        out[j / 8] = static_cast<char>(static_cast<uint8_t>(out[j / 8]) | (bit << (7 - j % 8)));
    }
    return out;
}

// ---- 5. Engine objects ---------------------------------------------------------------------------

pf::CanvasGroup* Useful::GetCanvasGroup(pf::GameObject* go) {
    if (!go) return nullptr;
    if (auto* cg = go->GetComponent<pf::CanvasGroup>()) return cg;
    // The engine keeps no editor or save state, so "hidden and never saved" needs nothing more.
    return go->AddComponent<pf::CanvasGroup>();
}

pf::CanvasGroup* Useful::GetCanvasGroup(pf::Component* c) {
    return c ? GetCanvasGroup(c->gameObject()) : nullptr;
}

bool Useful::IsMainSceneExist() {
    const int n = pf::SceneManager::sceneCount();
    for (int i = 0; i < n; ++i) {
        const pf::SceneInfo info = pf::SceneManager::GetSceneByIndex(pf::SceneManager::GetSceneAt(i));
        // A name match alone is not enough, since a scene can be in the list without being loaded.
        if (info.isLoaded && info.name == MAIN_SCENE_NAME) return true;
    }
    return false;
}
