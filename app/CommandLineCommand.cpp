// A capture asked for on the command line: by this run itself (started with /capture, no copy
// running: the window stays hidden and the program ends after it), or handed over by such a
// start to this running copy. The job takes the capture with the driver's own commands as a
// picture of its own, at full depth, saves and/or copies it, drops it, and answers with an exit
// code and one line. The user's picture, its unsaved flag, the depth and the windows stay as
// they were.
#include "app/MainDialog.h"

#include "app/CommandLineRun.h"
#include "app/SaveCommand.h"
#include "app/SettingsStore.h"
#include "base/Messages.h"
#include "edit/EditState.h"
#include "image/DibClipboard.h"
#include "image/PackedDib.h"

#include <utility>

namespace {

// A job's boxes are not shown: a script has no one to answer them. The first that tells of a
// failure (one with an OK button alone) becomes the job's line; a question takes its first
// answer, as its default button has it.
std::string s_firstFailure;
MessageSink s_previousSink = nullptr;

int JobSink(const MessageRequest& request) {
    const unsigned buttons = request.type & MB_TYPEMASK;
    if (buttons == MB_OK && s_firstFailure.empty()) {
        s_firstFailure = request.text;
        for (char& c : s_firstFailure)
            if (c == '\n' || c == '\r') c = ' ';
    }
    switch (buttons) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

// While one lives, the program's boxes are the job's (JobSink). A run of its own has no user
// and gives the job every box from its start to its end; a running copy gives it only the boxes
// of the job's own steps (its start, its capture's timers, its save), so that a box of the
// user's meanwhile is shown to the user and is never taken as the request's failure.
class JobBoxes {
public:
    explicit JobBoxes(bool bTake) : m_bTake(bTake) {
        if (m_bTake) m_previous = SetMessageSink(JobSink);
    }
    ~JobBoxes() {
        if (m_bTake) SetMessageSink(m_previous);
    }
    JobBoxes(const JobBoxes&) = delete;
    JobBoxes& operator=(const JobBoxes&) = delete;

private:
    bool m_bTake;
    MessageSink m_previous = nullptr;
};

// A dialog or message box of this program is up: a visible dialog-class window of the process
// other than the main window (the file, print and colour dialogs are of that class too), or a
// window of ours that a modal one has disabled.
struct DialogSearch {
    HWND main;
    DWORD pid;
    bool found;
};

BOOL CALLBACK FindOurDialog(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<DialogSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid || hwnd == search->main || !IsWindowVisible(hwnd)) return TRUE;
    char className[16] = "";
    GetClassNameA(hwnd, className, sizeof className);
    if (lstrcmpA(className, "#32770") == 0) search->found = true;
    return search->found ? FALSE : TRUE;
}

bool DialogOfOursUp(HWND hwndMain) {
    if (!IsWindowEnabled(hwndMain)) return true;
    for (HWND hwnd : g_hwndEdit)
        if (hwnd && IsWindow(hwnd) && !IsWindowEnabled(hwnd)) return true;
    DialogSearch search{hwndMain, GetCurrentProcessId(), false};
    EnumWindows(FindOurDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

void CMainDialog::RunCommandLine(const CommandLineFlags& request) {
    m_bCommandLineOnly = true;
    m_bStartInTray = true;  // the dialog manager's own shows are refused too
    m_nExitCode = kExitFailed;  // until the job says otherwise
    m_job = CommandLineJob();
    m_job.bActive = true;
    m_job.request = request;
}

bool CMainDialog::OnCopyData(WPARAM wParam, LPARAM lParam) {
    HWND asker = nullptr;
    CommandLineFlags request;
    if (!ReadHandedOverRequest(wParam, lParam, &asker, &request)) return false;
    // One thing at a time: a capture, a count, a print, or a dialog or box of the program under
    // way would be cut short or would cut the request short (a Save dialog would write the
    // request's picture, a user's capture waiting on its timer would be taken as the request's).
    if (m_job.bActive || m_bCommandLineOnly || m_bPrinting || DialogOfOursUp(m_hWnd) || m_driver.CapturePending() ||
        m_driver.PictureDue() || m_driver.DelayPending())
        return false;
    m_job = CommandLineJob();
    m_job.bActive = true;
    m_job.request = request;
    m_job.hwndAsker = asker;
    PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(kCommandLineStartCommand, 0), 0);
    return true;
}

void CMainDialog::StartCommandLineJob() {
    if (!m_job.bActive) return;
    m_job.hwndMain = m_hWnd;
    s_firstFailure.clear();
    if (m_bCommandLineOnly) s_previousSink = SetMessageSink(JobSink);
    JobBoxes boxes(HandedOverJob());
    // Best effort: with another program holding Escape, only a closed script ends the job.
    RegisterHotKey(m_hWnd, kCommandLineEscapeHotKey, 0, VK_ESCAPE);
    // The windows as the user has them, put back at the end.
    m_jobShown.clear();
    m_hwndJobForeground = GetForegroundWindow();
    if (IsWindowVisible(m_hWnd)) m_jobShown.push_back({m_hWnd, ::IsIconic(m_hWnd) != FALSE});
    for (HWND hwnd : g_hwndEdit)
        if (hwnd && IsWindow(hwnd) && IsWindowVisible(hwnd)) m_jobShown.push_back({hwnd, ::IsIconic(hwnd) != FALSE});
    m_jobPicture.Reset();
    m_driver.BeginOwnPicture();
    // The request's delay and pointer for this capture alone; the user's own come back after.
    m_driver.SetDelay(m_job.request.delaySeconds);
    m_driver.SetIncludePointer(m_job.request.bPointer);
    switch (m_job.request.capture) {
    case CommandLineCapture::Window: m_driver.OnCaptureForeground(); break;
    case CommandLineCapture::Area: m_driver.OnSelectArea(); break;
    default: m_driver.OnCaptureScreen(); break;
    }
    // The countdown, if any, runs on without the delay (a command during it uses the user's).
    if (m_job.bActive) m_driver.SetDelay(CurrentSettings().delaySeconds);
}

void CMainDialog::OnOwnPictureTaken(CDibBlock picture) {
    if (!m_job.bActive) return;
    m_jobPicture = std::move(picture);
    // The job's save comes after the capture's own steps have ended.
    PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(kCommandLineImageCommand, 0), 0);
}

void CMainDialog::OnCaptureTimer(UINT nIDEvent) {
    JobBoxes boxes(HandedOverJob());  // during a job, the capture's steps are the job's
    m_driver.OnTimer(nIDEvent, CaptureRequestNow());
}

void CMainDialog::OnCommandLineImage() {
    if (!m_job.bActive) return;
    JobBoxes boxes(HandedOverJob());
    const auto* picture = m_jobPicture ? static_cast<const BITMAPINFO*>(DibLock(m_jobPicture.Get())) : nullptr;
    const DWORD size = picture ? DibTotalSize(&picture->bmiHeader) : 0;
    bool ok = picture != nullptr;
    if (ok && !m_job.request.savePath.empty())
        ok = SavePictureAs(m_hWnd, picture, size, m_job.request.savePath, m_job.request.saveType) && s_firstFailure.empty();
    if (ok && m_job.request.bClipboard && !CopyDibToClipboard(m_hWnd, &picture->bmiHeader, size)) {
        ok = false;
        if (s_firstFailure.empty()) s_firstFailure = "the picture could not be copied to the clipboard";
    }
    if (picture) DibUnlock(m_jobPicture.Get());
    if (ok) FinishCommandLineJob(kExitDone, std::string());
    else FinishCommandLineJob(kExitFailed, JobFailureText("the picture could not be saved"));
}

void CMainDialog::CancelCommandLineJob() {
    if (!m_job.bActive) return;
    m_driver.CancelPending();
    m_driver.CancelDelay(false);  // a countdown that was running ends the job itself
    if (m_job.bActive) FinishCommandLineJob(kExitFailed, "the capture was called off");
}

void CMainDialog::HideForJob(HWND hwnd) {
    if (IsWindowVisible(hwnd)) ::ShowWindow(hwnd, SW_HIDE);
}

void CMainDialog::PutBackWindowsAfterJob() {
    for (const ShownWindow& shown : m_jobShown)
        if (IsWindow(shown.hwnd) && !IsWindowVisible(shown.hwnd))
            ::ShowWindow(shown.hwnd, shown.bIconic ? SW_SHOWMINNOACTIVE : SW_SHOWNA);
    for (const ShownWindow& shown : m_jobShown)
        if (shown.hwnd == m_hwndJobForeground && IsWindow(shown.hwnd)) SetForegroundWindow(shown.hwnd);
    m_jobShown.clear();
    m_hwndJobForeground = nullptr;
}

void CMainDialog::OnDelayCancelled() {
    if (m_job.bActive) FinishCommandLineJob(kExitFailed, "the capture was called off");
}

void CMainDialog::OnCaptureFailed(const char* reason) {
    if (m_job.bActive) FinishCommandLineJob(kExitFailed, reason ? std::string(reason) : JobFailureText("the capture failed"));
}

std::string CMainDialog::JobFailureText(const char* fallback) const {
    return s_firstFailure.empty() ? std::string(fallback) : s_firstFailure;
}

void CMainDialog::FinishCommandLineJob(int code, const std::string& line) {
    if (!m_job.bActive) return;
    const CommandLineJob job = m_job;
    m_job = CommandLineJob();
    UnregisterHotKey(job.hwndMain, kCommandLineEscapeHotKey);
    if (m_bCommandLineOnly) SetMessageSink(s_previousSink);
    s_previousSink = nullptr;
    m_jobPicture.Reset();  // the job's picture is dropped: it was never the user's
    m_driver.EndOwnPicture();
    ApplyOptions();  // the user's delay and pointer again
    if (m_hWnd) PutBackWindowsAfterJob();
    if (job.hwndAsker) {
        AnswerHandedOverRequest(job.hwndAsker, job.hwndMain, kHandOverDone + static_cast<ULONG_PTR>(code & 0xFF), line);
        return;
    }
    if (!line.empty()) WriteStdLine(StdStream::Error, "Tessary: " + line);
    m_nExitCode = code;
    // Straight to the end: the exit prompt (Cancel's) has no one to ask.
    if (m_hWnd) EndDialog(code == kExitDone ? IDOK : IDCANCEL);
}
