#pragma once
// Counts the times the running test's settings file is written (replaced whole or closed after
// writing) from its construction on, as the kernel reports them.

namespace zqtest {

class SettingsFileWrites {
public:
    SettingsFileWrites();
    ~SettingsFileWrites();
    SettingsFileWrites(const SettingsFileWrites&) = delete;
    SettingsFileWrites& operator=(const SettingsFileWrites&) = delete;
    int Count();

private:
    int fd_ = -1;
    int count_ = 0;
};

} // namespace zqtest
