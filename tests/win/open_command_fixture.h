// The Open command on the image world of the conversion tests, with the file dialog and the
// message boxes replaced: the test names the path the dialog answers (empty: the user cancels)
// and reads the boxes the command asked for. Files are written to a folder of the fixture's own.
#pragma once

#include "app/AppGlobals.h"
#include "app/OpenCommand.h"
#include "base/Messages.h"
#include "tests/support/TessaryDriver.h"
#include "tests/support/TestFiles.h"
#include "tests/win/image_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace opentest {

// The picture of the files the tests open: blue, red, green and white areas.
const int kFileW = 37, kFileH = 23;  // odd: rows are padded at every depth

inline COLORREF FileColour(int x, int y) {
    if (x < 9 && y < 5) return RGB(0, 0, 255);
    return y < 15 ? (x < 20 ? RGB(255, 0, 0) : RGB(0, 255, 0)) : RGB(255, 255, 255);
}

inline std::vector<MessageRequest> s_boxes;
inline std::string s_chosen;

inline int RecordBox(const MessageRequest& request) {
    s_boxes.push_back(request);
    return IDOK;
}

inline bool AnswerDialog(std::string* path) {
    if (s_chosen.empty()) return false;
    *path = s_chosen;
    return true;
}

class OpenCommandWorld : public imagetest::ImageWorld {
protected:
    explicit OpenCommandWorld(const char* folderName) : m_folderName(folderName) {}

    void SetUp() override {
        ImageWorld::SetUp();
        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        m_folder = std::string(temp) + m_folderName + "_" + std::to_string(GetCurrentProcessId()) + "\\";
        tessary_e2e::DeleteTree(m_folder);
        CreateDirectoryA(m_folder.c_str(), nullptr);
        m_hwnd = CreateWindowA("STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        g_bStartSplash = true;
        g_bHaveImage = false;
        s_boxes.clear();
        s_chosen.clear();
        m_previousSink = SetMessageSink(RecordBox);
        m_previousRunner = SetOpenDialogRunner(AnswerDialog);
    }
    void TearDown() override {
        SetOpenDialogRunner(m_previousRunner);
        SetMessageSink(m_previousSink);
        DestroyWindow(m_hwnd);
        g_rcCapture = RECT{};
        g_bStartSplash = true;
        tessary_e2e::DeleteTree(m_folder);
        ImageWorld::TearDown();
    }

    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = m_folder + name;
        tessary_e2e::WriteBytes(path, bytes);
        return path;
    }

    HWND m_hwnd = nullptr;
    std::string m_folder;

private:
    const char* m_folderName;
    MessageSink m_previousSink = nullptr;
    OpenDialogRunner m_previousRunner = nullptr;
};

}  // namespace opentest
