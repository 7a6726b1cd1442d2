// Holds the process's address space so that only a given number of large pictures can still
// be made: the way to test what a command does when the memory left cannot hold its pictures.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

namespace wintest {

// The process's free address space taken in reservations, so that exactly `holes` pieces of up
// to `piece` bytes each (a bitmap or a block, never two) can still be had: first reservations of
// a little more than a piece while they can be had, then of half the smallest piece, so that no
// free range left holds one; then `holes` of the first are given back.
class AddressSpaceHold {
public:
    AddressSpaceHold(SIZE_T largestPiece, SIZE_T smallestPiece, int holes) {
        const SIZE_T grain = kGrain;
        const SIZE_T hole = HoleBytes(largestPiece);
        while (void* p = VirtualAlloc(nullptr, hole, MEM_RESERVE, PAGE_NOACCESS)) m_holes.push_back(p);
        const SIZE_T filler = std::max(grain, smallestPiece / 2 / grain * grain);
        while (void* p = VirtualAlloc(nullptr, filler, MEM_RESERVE, PAGE_NOACCESS)) m_fillers.push_back(p);
        m_enough = static_cast<int>(m_holes.size()) >= holes;
        for (int i = 0; i < holes && !m_holes.empty(); ++i) {
            VirtualFree(m_holes.back(), 0, MEM_RELEASE);
            m_holes.pop_back();
        }
    }
    ~AddressSpaceHold() {
        for (void* p : m_holes) VirtualFree(p, 0, MEM_RELEASE);
        for (void* p : m_fillers) VirtualFree(p, 0, MEM_RELEASE);
    }
    AddressSpaceHold(const AddressSpaceHold&) = delete;
    AddressSpaceHold& operator=(const AddressSpaceHold&) = delete;
    // The size of each hole given back: pieces of less than half of it fit more than one to it.
    static SIZE_T HoleBytes(SIZE_T largestPiece) { return (largestPiece + 2 * kGrain - 1) / kGrain * kGrain; }
    // Whether the process had room for that many pieces at all.
    bool Enough() const { return m_enough; }

private:
    static constexpr SIZE_T kGrain = 64 * 1024;
    std::vector<void*> m_holes, m_fillers;
    bool m_enough = false;
};

}  // namespace wintest
