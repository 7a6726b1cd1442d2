// A helper of the run command, for running Tessary on a display nobody watches: it waits for
// the main window, presses the screen hot key, photographs the whole screen into a BMP file
// and quits the program as a user would.
//   runhelper wait-window            waits until the main window shows (up to 60 s)
//   runhelper capture-screen         presses CTRL+SHIFT+F12 and waits until the capture shows
//   runhelper screenshot FILE.bmp    writes the whole screen as a 24-bit BMP
//   runhelper arrange CLASS          puts the window of CLASS at the top left and Tessary beside
//                                    it, so that a screen capture shows that window in the preview
//   runhelper quit                   Quit, answers the save prompt with Cancel, waits for the end
#include <windows.h>

#include "base/MainWindowFind.h"
#include "base/WindowNames.h"
#include "framework/HandleOwners.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Not one of Tessary's own boxes, which bear the main window's class and caption too.
HWND MainWindow() { return FindTessaryMainWindow(); }

// Polls cond every 50 ms until it holds or timeoutMs passes.
template <typename Cond>
bool WaitUntil(Cond cond, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!cond()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
    return true;
}

void Key(WORD vk, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

bool WaitWindow() {
    return WaitUntil([] { HWND w = MainWindow(); return w && IsWindowVisible(w); }, 60000);
}

bool CaptureScreen() {
    HWND main = MainWindow();
    if (!main) return false;
    const WORD keys[] = {VK_CONTROL, VK_SHIFT, VK_F12};
    for (WORD k : keys) Key(k, false);
    for (int i = 2; i >= 0; --i) Key(keys[i], true);
    // The window hides for the capture and comes back with the picture.
    WaitUntil([&] { return !IsWindowVisible(main); }, 5000);
    if (!WaitUntil([&] { return IsWindowVisible(main) != FALSE; }, 15000)) return false;
    HWND vbar = GetDlgItem(main, 1037);
    // A whole-screen capture is larger than the pane: its scroll bars show once it is drawn.
    bool shown = WaitUntil([&] { return vbar && IsWindowVisible(vbar); }, 10000);
    Sleep(300);  // let the last repaints of the other windows land before the picture is taken
    return shown;
}

BOOL CALLBACK RedrawOne(HWND hwnd, LPARAM) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

bool WriteScreenshot(const char* path) {
    // Every window repaints first, so that no window shows what was behind it a moment ago.
    EnumWindows(RedrawOne, 0);
    RedrawWindow(GetDesktopWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    Sleep(500);
    int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (w <= 0 || h <= 0) {
        x = y = 0;
        w = GetSystemMetrics(SM_CXSCREEN);
        h = GetSystemMetrics(SM_CYSCREEN);
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, x, y, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    DWORD rowBytes = ((static_cast<DWORD>(w) * 24 + 31) / 32) * 4;
    info.biSizeImage = rowBytes * h;
    std::vector<BYTE> bits(info.biSizeImage);
    int rows = GetDIBits(screen, bitmap, 0, h, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (rows != h) return false;

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    bool ok = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1 &&
              std::fwrite(bits.data(), 1, bits.size(), out) == bits.size();
    return std::fclose(out) == 0 && ok;
}

bool Arrange(const char* windowClass) {
    HWND main = MainWindow();
    HWND other = nullptr;
    if (!WaitUntil([&] { return (other = FindWindowA(windowClass, nullptr)) != nullptr; }, 30000) || !main)
        return false;
    RECT rcMain;
    GetWindowRect(main, &rcMain);
    const int cxScreen = GetSystemMetrics(SM_CXSCREEN);
    const int cxMain = rcMain.right - rcMain.left;
    SetWindowPos(other, HWND_TOP, 0, 0, cxScreen - cxMain - 8, 420, SWP_SHOWWINDOW);
    SetWindowPos(main, HWND_TOP, cxScreen - cxMain, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    Sleep(300);  // let both windows repaint before the capture
    return true;
}

bool Quit() {
    HWND main = MainWindow();
    if (!main) return true;
    PostMessageA(main, WM_COMMAND, IDCANCEL, 0);
    DWORD pid = 0;
    GetWindowThreadProcessId(main, &pid);
    const CHandleOwner process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    bool gone = WaitUntil([&] {
        HWND prompt = FindWindowA(kDialogClassName, "Save?");
        if (prompt) PostMessageA(prompt, WM_COMMAND, IDCANCEL, 0);
        return !IsWindow(main);
    }, 20000);
    if (process) WaitForSingleObject(process.Get(), 10000);
    return gone;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: runhelper wait-window | arrange CLASS | capture-screen | screenshot FILE.bmp | quit\n");
        return 2;
    }
    std::string command = argv[1];
    bool ok = false;
    if (command == "wait-window") ok = WaitWindow();
    else if (command == "capture-screen") ok = CaptureScreen();
    else if (command == "screenshot" && argc > 2) ok = WriteScreenshot(argv[2]);
    else if (command == "arrange" && argc > 2) ok = Arrange(argv[2]);
    else if (command == "quit") ok = Quit();
    else {
        std::fprintf(stderr, "runhelper: unknown command %s\n", command.c_str());
        return 2;
    }
    if (!ok) std::fprintf(stderr, "runhelper: %s did not succeed\n", command.c_str());
    return ok ? 0 : 1;
}
