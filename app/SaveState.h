// State of the Save command and of its background GIF job.
#pragma once

#include <atomic>
#include <string>

// File name of the save under way: the dialog's folder and name with the format's extension.
extern std::string g_strSaveName;
// No GIF job is running; every save is refused while it is false. True at start. Shared with
// the job's thread, hence atomic (as g_bGifBusy is).
extern std::atomic<bool> g_bGifIdle;
