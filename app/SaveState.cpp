/*
 * Defines the Save command's shared state; the program starts with GIF idle.
 */
#include "app/SaveState.h"

std::string g_strSaveName;
std::atomic<bool> g_bGifIdle{true};
