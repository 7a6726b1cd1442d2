// GoogleTest's port customisation for the target build (the win32 thread model): GoogleTest's
// Notification, a class for testing GoogleTest itself, is built on std::mutex and
// std::condition_variable, which that thread model has not. This one is a manual-reset event.
// Everything else of GoogleTest's locking already uses the platform's critical sections.
#ifndef TESSARY_GTEST_WIN32_CUSTOM_PORT_H
#define TESSARY_GTEST_WIN32_CUSTOM_PORT_H

#include <windows.h>

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace internal
}  // namespace testing

#define GTEST_HAS_NOTIFICATION_ 1

#endif
