/*
 * Starts the built program as a separate process in a temporary folder, drives its main window
 * with posted and sent window messages, and checks that the address file it exports matches the
 * one the command-line converter writes from the same sample backup. TRunningProgram owns the
 * process handles from construction to destruction and finds the window by its process id. Its
 * WaitFor polls a condition, so the test can follow work the program finishes only some time after
 * a posted click.
 */
#include "tests/app/win32/win32_window_fixture.h"

#include "platform/ini_file.h"
#include "runtime/files.h"

// The program itself, driven from outside as a user's clicks would drive it.

namespace velmora::testing {
namespace {

// The program itself, driven from outside through window messages as a user's clicks would
// drive it: import a sample backup, export the selected backup, close.
class TRunningProgram {
public:
  TRunningProgram(const NarrowString& program, const NarrowString& folder) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    NarrowString commandLine = "\"" + program + "\"";
    // The command line repeats the quoted program path as its first argument, and the temporary
    // folder becomes the working folder. On failure FProcess stays zeroed, so Window() stays null
    // and the destructor does nothing.
    if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &FProcess)) {
      ADD_FAILURE() << "cannot start " << program;
      return;
    }
    ::WaitForInputIdle(FProcess.hProcess, 30000);
    WaitFor([this] { return (FWindow = FindWindowOfProcess()) != nullptr; });
  }
  ~TRunningProgram() {
    if (FProcess.hProcess) {
      // A process that is still running, for instance after a failed assertion, is terminated with
      // exit code 1 before its handles are closed.
      if (::WaitForSingleObject(FProcess.hProcess, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(FProcess.hProcess, 1);
      }
      ::CloseHandle(FProcess.hThread);
      ::CloseHandle(FProcess.hProcess);
    }
  }

  HWND Window() const { return FWindow; }
  // Controls sit below the panel, the tab control and a page; a missing window at any level leaves
  // the result null.
  HWND Control(int page, int id) const {
    return ::GetDlgItem(::GetDlgItem(::GetDlgItem(::GetDlgItem(FWindow, idPanel), idPages), page),
                        id);
  }
  void SetText(int page, int id, const NarrowString& text) const {
    ::SendMessageA(Control(page, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // The message is posted, not sent, so the test goes on while the program works; its effects are
  // observed through WaitFor.
  void Click(int command) const { ::PostMessageA(FWindow, WM_COMMAND, command, 0); }
  bool Close() const {
    ::PostMessageA(FWindow, WM_CLOSE, 0, 0);
    return ::WaitForSingleObject(FProcess.hProcess, 30000) == WAIT_OBJECT_0;
  }
  // Waits up to 30 s for done to hold.
  static bool WaitFor(const std::function<bool()>& done) {
    // Done is checked before each of 300 sleeps of 100 ms, which gives the 30 s limit.
    for (int i = 0; i < 300; ++i) {
      if (done()) {
        return true;
      }
      ::Sleep(100);
    }
    return false;
  }

private:
  HWND FindWindowOfProcess() const {
    // Any other running copy has the same window class, so only the window whose process id
    // matches is taken.
    for (HWND window = ::FindWindowExA(nullptr, nullptr, kMainWindowClass, nullptr); window;
         window = ::FindWindowExA(nullptr, window, kMainWindowClass, nullptr)) {
      DWORD process = 0;
      ::GetWindowThreadProcessId(window, &process);
      if (process == FProcess.dwProcessId) {
        return window;
      }
    }
    return nullptr;
  }

  PROCESS_INFORMATION FProcess = {};
  HWND FWindow = nullptr;
};

// Runs a console program to its end; its exit code, or -1.
int RunProgram(const NarrowString& commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  NarrowString line = commandLine;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return -1;
  }
  ::WaitForSingleObject(process.hProcess, 120000);
  // The value starts at 1, so a failed query counts as a failed run.
  DWORD exitCode = 1;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}

TEST(Win32Program, ImportsASampleBackupAndExportsItAsTheCommandLineDoes) {
  if (NarrowString(VELMORA_CONVERT_PROGRAM).empty()) {
    GTEST_SKIP() << "velmora-convert is not built: the conversion comes with the document service";
  }
  TTempFolder folder;
  // Copied here so that the settings written beside the executable land in the temporary folder.
  const NarrowString program = folder.File("velmora.exe"); // its settings go beside it
  ASSERT_TRUE(::CopyFileA(VELMORA_PROGRAM, program.c_str(), FALSE));
  const NarrowString sample = ExpandFileName(VELMORA_SAMPLE_BACKUP);
  ASSERT_TRUE(FileExists(sample)) << sample;

  TRunningProgram velmora(program, folder.Path());
  ASSERT_NE(velmora.Window(), nullptr);
  velmora.SetText(idPageLMC, idLMCFile, sample);
  velmora.Click(idImport);
  const HWND list = velmora.Control(idPageSelect, idSelectList);
  // Pages is the page holding the list; its parent is the tab control, whose selection shows that
  // the import switched to the selection page.
  const HWND pages = ::GetParent(velmora.Control(idPageSelect, idSelectList));
  ASSERT_TRUE(TRunningProgram::WaitFor([&] {
    return ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0 &&
           ::SendMessageA(::GetParent(pages), TCM_GETCURSEL, 0, 0) == tsSelect;
  })) << "the import listed no backup";

  const NarrowString exported = folder.File("BUCH.ADR");
  velmora.SetText(idPageOutput, idOutFile, exported);
  velmora.Click(idExport);
  // The export has ended when the buttons are enabled again after it.
  const HWND exportButton = velmora.Control(idPageOutput, idExport);
  // The file can exist before writing ends, so the test also waits for the Export button to be
  // enabled again.
  ASSERT_TRUE(TRunningProgram::WaitFor(
      [&] { return FileExists(exported) && ::IsWindowEnabled(exportButton); }));
  ASSERT_TRUE(velmora.Close());

  const NarrowString expected = folder.File("expected.ADR");
  // The converter writes the reference file from the same sample backup.
  ASSERT_EQ(RunProgram("\"" + NarrowString(VELMORA_CONVERT_PROGRAM) + "\" -o \"" + expected +
                       "\" \"" + sample + "\""),
            0);
  const NarrowString written = ReadWholeFile(exported);
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written, ReadWholeFile(expected));
  // Closing the program stored the chosen backup path in its settings.
  EXPECT_EQ(TIniFile(folder.File("velmora.INI")).ReadString("TfrmMain", "LMCFileName", ""), sample);
}

} // namespace
} // namespace velmora::testing
