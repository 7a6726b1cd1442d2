// A main-window host for the target tests: a window of the test's own, and what the capture
// driver and the edit windows ask of the main window counted or recorded. Tests override
// what they need to see or answer.
#pragma once

#include "capture/MainWindowHost.h"

#include <string>
#include <utility>

namespace hosttest {

class TestHost : public CMainWindowHost {
public:
    HWND MainWindow() const override { return hwnd; }
    void ShowMainWindow(int nCmdShow) override { lastShow = nCmdShow; }
    void HideEditWindows() override {}
    void RestoreEditWindows() override {}
    void SetMouseHook(bool bInstall) override { mouseHook = bInstall; }
    void PlayClick() override {}
    void OnCaptureStarted() override {}
    void OnImageTaken() override { ++images; }
    void OnOwnPictureTaken(CDibBlock picture) override {
        ++ownPictures;
        ownPicture = std::move(picture);
    }
    void ShowCountdown(int nSecondsLeft) override { countdown = nSecondsLeft; }
    void OnFatalFailure(bool) override { ++fatal; }
    void OnDelayCancelled() override {}
    void OnCaptureFailed(const char*) override {}
    bool RunOpenDialog(std::string*) override { return false; }
    void CheckDepth(int depth) override { checkedDepth = depth; }
    void EndWindowCapture() override {}
    void OnImageHandedOver() override { ++handOvers; }
    void EnterEightBitMode() override { eightBitMode = true; }
    void RequestSave() override { ++saves; }
    void RequestQuickSave() override { ++quickSaves; }
    void RequestPrint(HWND) override { ++prints; }
    void RequestRepaint() override {}
    void RestartScreenTimer(UINT) override { ++screenTimerRestarts; }
    void StopWindowTracking() override {}

    HWND hwnd = nullptr;
    int lastShow = -1;
    bool mouseHook = false;
    int images = 0;
    int ownPictures = 0;
    CDibBlock ownPicture;
    int fatal = 0;
    int checkedDepth = 0;
    int saves = 0;
    int quickSaves = 0;
    int countdown = 0;
    int prints = 0;
    int screenTimerRestarts = 0;
    int handOvers = 0;
    bool eightBitMode = false;

protected:
    ~TestHost() = default;
};

}  // namespace hosttest
