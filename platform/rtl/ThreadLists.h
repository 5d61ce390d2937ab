#pragma once
// The lists each thread keeps of its own (a component's owed words and former members, the code
// page converters, the handed calls it runs) are made before that thread's list of what waits
// (FreeDeferral.h). A thread's lists go in the reverse order they were made, and what still
// waits when a thread the platform did not start ends is destroyed as its list goes: the teardown
// then reads the other lists, which must still stand.
namespace rtl {

void MakeThisThreadsComponentLists();  // Classes.cpp
void MakeThisThreadsConverters();      // CodePage.cpp
void MakeThisThreadsHandedCalls();     // Threads.cpp

} // namespace rtl
