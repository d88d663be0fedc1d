// Every file the game opens by name goes through one of two doors: the read
// door (ReadDoor) and the write door (the atomic writer). A new way of
// opening a file anywhere else in the engine fails here, so it cannot wait
// on a pipe, read a device without end or read a huge file whole unnoticed;
// nor can a second call in a file allowed one. The calls are read from what
// each object imports, so no line break, macro or pointer hides one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CallDoor.h"

namespace {

class FileDoorsTest : public ::testing::TestWithParam<CallDoor> {};

TEST_P(FileDoorsTest, NoFileIsOpenedOutsideTheReadAndWriteDoors) {
    EXPECT_EQ(WaysAroundTheDoor(GetParam()), std::vector<std::string>());
}

const char* const kFolderListing = "lists a folder; opening a folder never waits";

INSTANTIATE_TEST_SUITE_P(
    Calls, FileDoorsTest,
    ::testing::Values(
        CallDoor{"OpenByName",
                 {"open", "open64", "__open_2", "__open64_2", "openat", "openat64", "__openat_2", "__openat64_2",
                  "creat", "creat64", "open_by_handle_at"},
                 {{"src/core/ReadDoor.cpp", 1, "the read door"},
                  {"src/core/AtomicFile.cpp", 2,
                   "the write door: its own new temporary file (O_EXCL) and the folder it syncs (O_DIRECTORY)"},
                  {"src/core/PLog.cpp", 1, "the log, the one file written in place, opened only when a plain file"},
                  {"src/core/GameFolderLock.cpp", 2,
                   "the folder's lock, naming the copy that holds it: opened without waiting or following a link, "
                   "to write or else to read, and held only when a plain file"}}},
        CallDoor{"StandardStreams", {"fopen", "fopen64", "freopen", "freopen64", "fdopen"}, {}},
        CallDoor{"FileStreams",
                 {"std::basic_ifstream<*", "std::basic_ofstream<*", "std::basic_fstream<*", "std::basic_filebuf<*",
                  "std::__basic_file<*", "VTT for std::basic_ifstream<*", "VTT for std::basic_ofstream<*",
                  "VTT for std::basic_fstream<*"},
                 {}},
        CallDoor{"TemporaryFiles",
                 {"tmpfile", "tmpfile64", "mkstemp", "mkstemp64", "mkostemp", "mkostemp64", "mkstemps", "mkstemps64",
                  "mkostemps", "mkostemps64"},
                 {}},
        CallDoor{"ShellCommands", {"popen", "system"}, {}},
        CallDoor{"TruncationByName", {"truncate", "truncate64", "std::filesystem::resize_file"}, {}},
        CallDoor{"SystemCallsByNumber", {"syscall"}, {}},
        CallDoor{"Copies", {"std::filesystem::copy", "std::filesystem::copy_file", "copy_file_range", "sendfile"}, {}},
        CallDoor{"FolderListings",
                 {"opendir", "std::filesystem::__cxx11::directory_iterator::directory_iterator",
                  "std::filesystem::__cxx11::recursive_directory_iterator::recursive_directory_iterator"},
                 {{"src/core/FolderListing.cpp", 1, kFolderListing},
                  {"src/core/AtomicFile.cpp", 1, "finds the temporary files of writers that no longer run"}}},
        CallDoor{"SharedLibraries",
                 {"dlopen", "dlmopen", "SDL_LoadObject"},
                 {{"src/platform/video/FfmpegLibrary.cpp", 1, "loads the system's FFmpeg libraries, no game file"}}},
        CallDoor{"CallsLookedUpByName",
                 {"dlsym", "dlvsym", "SDL_LoadFunction"},
                 {{"src/platform/video/FfmpegLibrary.cpp", kAllOfTheObject,
                   "FFmpeg's calls, of which the demuxer's open takes only a file the read door holds"}}},
        CallDoor{"LibraryFileLoads",
                 {"SDL_RWFromFile", "SDL_LoadFile", "sf_open", "sf_wchar_open", "avformat_open_input", "avio_open",
                  "avio_open2", "av_file_map", "FT_New_Face", "FT_Open_Face", "FT_Attach_File", "luaL_loadfile",
                  "TiXmlDocument::LoadFile", "TiXmlDocument::SaveFile"},
                 {}},
        CallDoor{"FilesOfAStartedProgram",
                 {"posix_spawn_file_actions_addopen"},
                 {{"src/platform/PosixProcessSpawner.cpp", 1, "the link opener's standard streams on /dev/null"}}},
        CallDoor{"ScriptsOwnFiles",
                 {"luaopen_io", "luaL_openlibs"},
                 {{"src/script/PLuaScript.cpp", 1, "the io library the scripts' interface names"}}}),
    CallDoorName);

}  // namespace
