// StatsStore: the player's named counters (kills, records, challenge
// progress) and the counter file they are kept in ("stats.ini" in normal
// play, the report files of test runs): one "name=value" line per counter, in
// byte-wise name order, each value in the shortest text that reads back as
// exactly that number (files written with "%.6g" before still read).
//
// Names are kept writable: a name with "=", a line break or another control
// character, leading white space, more than 95 bytes or no bytes at all is
// turned into one that reads back as itself before it enters the store.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

class StatsStore {
public:
    using Counters = std::map<std::string, double, std::less<>>;

    // The counter's value, 0 when absent.
    double get(std::string_view name) const;
    bool has(std::string_view name) const;
    // Adds to the counter (created at 0) and marks the store changed.
    void add(std::string_view name, double value);
    // Sets the counter and marks the store changed.
    void set(std::string_view name, double value);
    // Raises the counter to the value: nothing at all (the store stays clean)
    // when it exists and already holds as much; a missing counter is created
    // with the value, whatever it is.
    void keepMax(std::string_view name, double value);

    // Reads the file's counters over the store's (others keep their values)
    // and clears the changed flag; false when the file cannot be opened.
    bool load(const std::string& path);
    // Writes every counter, replacing the file atomically, and clears the
    // changed flag; false (flag kept) when the file cannot be written.
    bool save(const std::string& path);

    bool dirty() const { return dirty_; }
    const Counters& counters() const { return counters_; }

    static constexpr size_t kMaxNameLength = 95;
    // True when the name is written and read back unchanged.
    static bool isWritableName(std::string_view name);
    static std::string writableName(std::string_view name);

private:
    double& slot(std::string_view name);

    Counters counters_;
    bool dirty_ = false;
};
