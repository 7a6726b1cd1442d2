// A capture asked for on the command line: by this run itself (started with /capture, no copy
// running: the window stays hidden and the program ends after it), or handed over by such a
// start to this running copy. The job takes the capture with the driver's own commands, then
// saves and/or copies it, and answers with an exit code and one line.
#include "app/MainDialog.h"

#include "app/Clipboard.h"
#include "app/CommandLineRun.h"
#include "app/SaveCommand.h"
#include "app/SettingsStore.h"
#include "base/Messages.h"
#include "edit/EditState.h"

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
    // One thing at a time: a capture, a count, a print or a dialog of this window under way
    // would be cut short or would cut the request short.
    if (m_job.bActive || m_bCommandLineOnly || m_bPrinting || !IsWindowEnabled(m_hWnd) || m_driver.CapturePending() ||
        m_driver.DelayPending())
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
    s_previousSink = SetMessageSink(JobSink);
    // Best effort: with another program holding Escape, only a closed script ends the job.
    RegisterHotKey(m_hWnd, kCommandLineEscapeHotKey, 0, VK_ESCAPE);
    // The request's delay and pointer for this capture alone; the user's own come back after.
    m_driver.SetDelay(m_job.request.delaySeconds);
    m_driver.SetIncludePointer(m_job.request.bPointer);
    DropResizeTarget();
    switch (m_job.request.capture) {
    case CommandLineCapture::Window: m_driver.OnCaptureForeground(); break;
    case CommandLineCapture::Area: m_driver.OnSelectArea(); break;
    default: m_driver.OnCaptureScreen(); break;
    }
    // The countdown, if any, runs on without the delay (a command during it uses the user's).
    if (m_job.bActive) m_driver.SetDelay(CurrentSettings().delaySeconds);
}

void CMainDialog::OnCommandLineImage() {
    if (!m_job.bActive) return;
    bool ok = true;
    if (!m_job.request.savePath.empty())
        ok = SaveCurrentImageAs(m_hWnd, m_job.request.savePath, m_job.request.saveType) && s_firstFailure.empty();
    if (ok && m_job.request.bClipboard && !CopyCurrentImage(m_hWnd)) {
        ok = false;
        if (s_firstFailure.empty()) s_firstFailure = "the picture could not be copied to the clipboard";
    }
    // A save whose memory could not be made has ended the program: the job still answers.
    if (!m_hWnd) ok = false;
    if (ok) FinishCommandLineJob(kExitDone, std::string());
    else FinishCommandLineJob(kExitFailed, JobFailureText("the picture could not be saved"));
}

void CMainDialog::CancelCommandLineJob() {
    if (!m_job.bActive) return;
    m_driver.CancelPending();
    m_driver.CancelDelay(false);  // a countdown that was running ends the job itself
    if (m_job.bActive) FinishCommandLineJob(kExitFailed, "the capture was called off");
    ShowMainWindow(SW_RESTORE);
    RestoreEditWindows();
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
    SetMessageSink(s_previousSink);
    s_previousSink = nullptr;
    ApplyOptions();  // the user's delay and pointer again
    if (job.hwndAsker) {
        AnswerHandedOverRequest(job.hwndAsker, job.hwndMain, kHandOverDone + static_cast<ULONG_PTR>(code & 0xFF), line);
        return;
    }
    if (!line.empty()) WriteStdLine(StdStream::Error, "Tessary: " + line);
    m_nExitCode = code;
    // Straight to the end: the exit prompt (Cancel's) has no one to ask.
    if (m_hWnd) EndDialog(code == kExitDone ? IDOK : IDCANCEL);
}
