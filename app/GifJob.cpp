// The background GIF job. The order of the flags is what keeps the user-interface thread and
// the job apart: g_bGifBusy is set by the Save command before the job starts, g_bGifIdle is
// cleared before its thread exists (so no second save can slip in before the job runs), and at
// its end the job sets g_bGifIdle, then clears g_bGifBusy.
#include "base/Screen.h"
#include "app/GifJob.h"

#include "app/ColorDepth.h"
#include "app/SaveCommand.h"
#include "app/SaveState.h"
#include "app/res/resource.h"
#include "edit/HandOver.h"
#include "framework/CriticalSection.h"
#include "framework/HandleOwners.h"
#include "image/Gif.h"
#include "image/Globals.h"

#include <process.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

struct JobStart {
    GifJobData data;
    HWND hwndNotify = nullptr;
};

std::atomic<GifJobGate> s_gate{nullptr};
CHandleOwner s_thread;  // the last job's thread; touched on the user-interface thread only

// The end of the last job, handed from its thread to the user-interface thread, which reports
// it once.
struct FinishedJob {
    bool pending = false;
    int result = GIF_RESULT_OK;
    std::string name;
};
CCriticalSection s_finishedLock;
FinishedJob s_finished;

// The job's thread (or, with no thread, the caller) owns the job and frees it at the end.
void RunJob(std::unique_ptr<JobStart> job) {
    if (GifJobGate gate = s_gate.load()) gate();
    const int result = WriteGifJob(job->data);
    {
        CCriticalSectionLock lock(s_finishedLock);
        s_finished.pending = true;
        s_finished.result = result;
        s_finished.name = job->data.name;
    }
    g_bGifIdle = true;
    HWND hwndNotify = job->hwndNotify;
    job.reset();  // the job's pixel buffer and colours
    g_bGifBusy = false;
    if (hwndNotify) PostMessageA(hwndNotify, WM_COMMAND, MAKEWPARAM(kGifJobDoneCommand, 0), 0);
}

unsigned __stdcall GifJobThread(void* argument) {
    RunJob(std::unique_ptr<JobStart>(static_cast<JobStart*>(argument)));
    return 0;
}

}  // namespace

bool StartGifJob(HWND hwndMain) {
    // What the job did to the main window's state on its own thread is done here, before it.
    g_iLastDepth = g_iColorDepth;
    SetDepthCheckMarks(hwndMain, IDM_DEPTH_8);
    // A save from an edit window: its picture at 8 bits.
    const bool prepared = PrepareEditSlotForGif();

    auto job = std::make_unique<JobStart>();
    job->hwndNotify = hwndMain;
    if (!prepared || !g_lpDib || !TakeGifJobData(&g_lpDib->bmiHeader, g_strSaveName, &job->data)) {
        g_bGifIdle = true;
        g_bGifBusy = false;
        return false;
    }
    g_bGifBusy = true;
    g_bGifIdle = false;

    FinishGifJob();  // the previous job has ended (g_bGifIdle was true): only its handle is left
    // The thread takes the job over once it exists.
    uintptr_t thread = _beginthreadex(nullptr, 0, GifJobThread, job.get(), 0, nullptr);
    if (!thread) {
        // No thread to be had: the file is still written, only not in the background.
        RunJob(std::move(job));
        return true;
    }
    job.release();
    s_thread.Reset(reinterpret_cast<HANDLE>(thread));
    return true;
}

void FinishGifJob() {
    if (!s_thread) return;
    WaitForSingleObject(s_thread.Get(), INFINITE);
    s_thread.Reset();
}

bool ReportFinishedGifJob() {
    FinishedJob finished;
    {
        CCriticalSectionLock lock(s_finishedLock);
        if (!s_finished.pending) return false;
        finished = s_finished;
        s_finished.pending = false;
    }
    if (finished.result == GIF_RESULT_OK) return true;
    MarkGifSaveFailed();
    TellGifFailure(ResultOfGifJob(finished.result), finished.name, nullptr);
    return false;
}

bool OnGifJobDone() {
    const bool written = ReportFinishedGifJob();
    InvalidateScreen();
    return written;
}

GifJobGate SetGifJobGate(GifJobGate gate) { return s_gate.exchange(gate); }
