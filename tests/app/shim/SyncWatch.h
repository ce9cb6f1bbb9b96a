#pragma once
// Counts the syncs to the disk (fsync, fdatasync) of the test program, Qt's
// included, by the thread that asked: the main thread or another one; and
// can make them slow.
namespace syncwatch {
void reset();
int onMainThread();
int elsewhere();
// Each sync off the main thread takes `ms` longer, as on a busy disk.
void slowDown(int ms);
}  // namespace syncwatch
