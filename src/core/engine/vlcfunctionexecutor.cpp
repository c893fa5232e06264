/*
 * Loads libvlc at run time, fills a table of typed function pointers from every name in the two
 * X-macro lists, and offers wrappers that write one log line before each engine call. GetInstance
 * loads once through LoadInstance, which picks the library from the override variable or the
 * default name. Load opens the library and hands a dlsym lookup to FromLookup, which fills the
 * table and fails if any name is missing; only a complete table keeps the library open. Static
 * helpers build the engine's start-up arguments from the executable's folder and copy paths into
 * fixed, zero-ended buffers.
 */
#include "core/engine/vlcfunctionexecutor.h"

#include "core/base/logtexts.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// Assigns one looked-up symbol to its typed slot; false when the symbol is missing.
template <typename Function>
bool Resolve(const VlcFunctionExecutor::SymbolLookup& lookup, const char* name, Function& slot) {
    // The slot takes the lookup's result even when it is null, so a missing entry point leaves a
    // null pointer in the table rather than an older value.
    void* symbol = lookup(name);
    slot = reinterpret_cast<Function>(symbol);
    return symbol != nullptr;
}

// Closes a library handle unless released.
struct LibraryHandle {
    void* handle = nullptr;
    // Owns a dlopen handle, so every early return from Load closes the library without a separate
    // cleanup step.
    ~LibraryHandle() {
        if (handle != nullptr) {
            dlclose(handle);
        }
    }
    // Hands the handle over and leaves null behind, so the destructor no longer closes it.
    void* release() { return std::exchange(handle, nullptr); }
};

// Keeps the error text beside the table, so a failed first load still reports its message to every
// later caller of GetInstance.
struct InstanceResult {
    std::unique_ptr<VlcFunctionExecutor> executor;
    std::string error;
};

InstanceResult LoadInstance() {
    const char* overridePath = std::getenv(VlcFunctionExecutor::kLibraryOverrideVariable);
    // An empty override counts as unset: with KORVANE_LIBVLC="" the default kLibraryName is
    // loaded.
    const std::string path = overridePath != nullptr && *overridePath != '\0'
                                 ? overridePath
                                 : VlcFunctionExecutor::kLibraryName;
    InstanceResult result;
    result.executor = VlcFunctionExecutor::Load(path, result.error);
    return result;
}

}  // namespace

// Each name becomes a string literal followed by a comma, so each list expands into its array's
// initializer in lookup order; a list longer than its array does not compile.
#define KORVANE_VLC_NAME(name) #name,
const std::array<const char*, VlcFunctionExecutor::kEntryPointCount>
    VlcFunctionExecutor::kEntryPointNames = {KORVANE_VLC_ENTRY_POINTS(KORVANE_VLC_NAME)};
const std::array<const char*, 4> VlcFunctionExecutor::kPlatformEntryPointNames = {
    KORVANE_VLC_PLATFORM_ENTRY_POINTS(KORVANE_VLC_NAME)};
#undef KORVANE_VLC_NAME

VlcFunctionExecutor* VlcFunctionExecutor::GetInstance(std::string* error) {
    // Thread-safe one-time load; the table lives until the process ends.
    static const InstanceResult instance = LoadInstance();
    // The stored error is copied on every call, so later callers see the outcome of the first
    // load, failure included.
    if (error != nullptr) {
        *error = instance.error;
    }
    return instance.executor.get();
}

std::unique_ptr<VlcFunctionExecutor> VlcFunctionExecutor::Load(const std::string& libraryPath,
                                                               std::string& error) {
    // RTLD_NOW resolves the library's own dependencies at open, so a broken dependency fails here
    // and not at the first engine call; RTLD_LOCAL keeps its symbols out of lookups made for other
    // libraries. The dlerror text is not kept, only kLibraryMissingText.
    LibraryHandle library{dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL)};
    if (library.handle == nullptr) {
        error = kLibraryMissingText;
        return nullptr;
    }
    // The lookup borrows the handle only while FromLookup runs; the table then holds raw addresses
    // inside the library.
    auto executor =
        FromLookup([&](const char* name) { return dlsym(library.handle, name); }, error);
    if (executor) {
        // The engine's threads may outlive any owner of the table: keep the library loaded.
        library.release();
    }
    // On failure the LibraryHandle destructor closes the library as this returns.
    return executor;
}

std::unique_ptr<VlcFunctionExecutor> VlcFunctionExecutor::FromLookup(const SymbolLookup& lookup,
                                                                     std::string& error) {
    // Built with new because the constructor is private and std::make_unique cannot reach it.
    std::unique_ptr<VlcFunctionExecutor> executor(new VlcFunctionExecutor());
    EntryPoints& f = executor->functions_;
    bool complete = true;
    // Every name is looked up, in order, even after a miss.
#define KORVANE_VLC_RESOLVE(name) complete = Resolve(lookup, #name, f.name) && complete;
    // Resolve comes before `&& complete` so it runs even after a miss; with the operands swapped,
    // short-circuiting would skip every lookup after the first missing name.
    KORVANE_VLC_ENTRY_POINTS(KORVANE_VLC_RESOLVE)
    KORVANE_VLC_PLATFORM_ENTRY_POINTS(KORVANE_VLC_RESOLVE)
#undef KORVANE_VLC_RESOLVE
    if (!complete) {
        // The partly filled table is discarded; the error names no single missing entry point.
        error = kFunctionsMissingText;
        return nullptr;
    }
    // Cleared on success so a reused error string does not keep an older message.
    error.clear();
    return executor;
}

std::string VlcFunctionExecutor::GetModuleDirectory() {
    std::error_code failed;
    // /proc/self/exe is the Linux link to the running executable. With /opt/k/bin/viewer this
    // yields /opt/k/bin; on failure the empty result makes the plug-in argument
    // "--plugin-path=/plugins".
    const std::filesystem::path executable =
        std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) {
        return {};
    }
    return executable.parent_path().string();
}

std::string VlcFunctionExecutor::MakePluginPathArgument(std::string_view directory) {
    return std::string("--plugin-path=").append(directory).append("/plugins");
}

std::vector<std::string> VlcFunctionExecutor::MakeEngineArguments() {
    return {"-I",
            "dummy",
            "--ignore-config",
            "--no-osd",
            "--disable-screensaver",
            "--no-snapshot-preview",
            MakePluginPathArgument(GetModuleDirectory())};
}

// Ties kMaxPathBytes to the system limit at compile time.
static_assert(VlcFunctionExecutor::kMaxPathBytes == PATH_MAX);

bool VlcFunctionExecutor::ToUtf8Path(std::string_view path, PathBuffer& buffer) {
    // Zeroed before the checks so that a refused path leaves the buffer all zero.
    buffer.fill('\0');
    // `>=` keeps one byte for the terminator: a 4095-byte path fits, a 4096-byte one is refused.
    if (path.size() >= buffer.size() || path.find('\0') != std::string_view::npos) {
        return false;
    }
    std::copy(path.begin(), path.end(), buffer.begin());
    return true;
}

int VlcFunctionExecutor::libvlc_media_player_play(libvlc_media_player_t* player) const {
    WriteLog(logline::kVlcPlay);
    return functions_.libvlc_media_player_play(player);
}

void VlcFunctionExecutor::libvlc_media_player_stop(libvlc_media_player_t* player) const {
    WriteLog(logline::kVlcStop);
    functions_.libvlc_media_player_stop(player);
}

void VlcFunctionExecutor::libvlc_media_player_set_hwnd(libvlc_media_player_t* player,
                                                       std::uint32_t windowId) const {
    WriteLog(logline::kVlcSetWindow);
    // The X11 embedding call; the wrapper keeps its hwnd name.
    functions_.libvlc_media_player_set_xwindow(player, windowId);
}

void VlcFunctionExecutor::libvlc_media_player_set_media(libvlc_media_player_t* player,
                                                        libvlc_media_t* media) const {
    WriteLog(logline::kVlcSetMedia);
    functions_.libvlc_media_player_set_media(player, media);
}

void VlcFunctionExecutor::libvlc_media_player_set_pause(libvlc_media_player_t* player) const {
    WriteLog(logline::kVlcSetPause);
    functions_.libvlc_media_player_set_pause(player, 1);
}

int VlcFunctionExecutor::libvlc_media_player_is_playing(libvlc_media_player_t* player) const {
    WriteLog(logline::kVlcIsPlaying);
    return functions_.libvlc_media_player_is_playing(player);
}

libvlc_event_manager_t* VlcFunctionExecutor::libvlc_media_player_event_manager(
    libvlc_media_player_t* player) const {
    WriteLog(logline::kVlcEventManager);
    return functions_.libvlc_media_player_event_manager(player);
}

int VlcFunctionExecutor::libvlc_event_attach(libvlc_event_manager_t* manager,
                                             libvlc_event_type_t type, libvlc_callback_t callback,
                                             void* userData) const {
    WriteLog(logline::kVlcEventAttach);
    return functions_.libvlc_event_attach(manager, type, callback, userData);
}

int VlcFunctionExecutor::libvlc_audio_set_volume(libvlc_media_player_t* player,
                                                 std::int32_t volume) const {
    WriteLog(logline::kVlcSetVolume);
    return functions_.libvlc_audio_set_volume(player, volume);
}

int VlcFunctionExecutor::libvlc_media_player_set_rate(libvlc_media_player_t* player,
                                                      float rate) const {
    WriteLog(logline::kVlcSetRate);
    return functions_.libvlc_media_player_set_rate(player, rate);
}

void VlcFunctionExecutor::libvlc_media_player_set_position(libvlc_media_player_t* player,
                                                           float position) const {
    WriteLog(logline::kVlcSetPosition);
    functions_.libvlc_media_player_set_position(player, position);
}

int VlcFunctionExecutor::libvlc_video_set_track(libvlc_media_player_t* player,
                                                std::int32_t track) const {
    WriteLog(logline::kVlcSetTrack);
    return functions_.libvlc_video_set_track(player, track);
}

int VlcFunctionExecutor::libvlc_video_take_snapshot(libvlc_media_player_t* player,
                                                    const char* utf8Path) const {
    WriteLog(logline::kVlcSnapshot);
    // Snapshot of video output 0; width and height 0 keep the picture's own size.
    return functions_.libvlc_video_take_snapshot(player, 0, utf8Path, 0, 0);
}

void VlcFunctionExecutor::libvlc_video_set_aspect_ratio(libvlc_media_player_t* player) const {
    WriteLog(logline::kVlcSetAspectRatio);
    functions_.libvlc_video_set_aspect_ratio(player, "16:9");
}

// Walks the engine's linked list and keeps only non-negative identifiers; the list is released
// only when one came back, and a null list yields an empty vector.
std::vector<int> VlcFunctionExecutor::VideoTrackIds(libvlc_media_player_t* player) const {
    std::vector<int> ids;
    libvlc_track_description_t* list = functions_.libvlc_video_get_track_description(player);
    for (const libvlc_track_description_t* track = list; track != nullptr; track = track->p_next) {
        if (track->i_id >= 0) {
            ids.push_back(track->i_id);
        }
    }
    if (list != nullptr) {
        functions_.libvlc_track_description_list_release(list);
    }
    return ids;
}
