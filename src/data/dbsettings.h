#pragma once
// The data layer's settings for the whole process.
#include <QString>

namespace plat {

// How far a Post is durable when it returns.
enum class Durability {
    PowerSafe, // synced to disk: survives a power loss (default)
    CrashSafe, // handed to the OS: survives a crash of the program, not of the machine
};
void setDurability(Durability d);
Durability durability();

// How long a statement waits for a database that another process is writing before it fails
// with "busy" (default 10 s). Writers of every process take turns while they wait, so a
// writer that keeps writing cannot starve another.
void setBusyTimeout(int ms);
int busyTimeout();

// The payroll user logged in on this process: each server connection shows it beside the
// program, the account and the host, so that the lock box of another workstation names it.
void setPayrollUser(const QString& user);

// Tests: the next `n` connections to a server are refused, as a full max_connections would.
void refuseServerConnectionsForTests(int n);

} // namespace plat
