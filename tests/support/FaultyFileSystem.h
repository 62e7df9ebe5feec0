#pragma once

#include "core/FileSystem.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace yurane::test {

enum class Step { Read, List, Remove, Create, Write, Sync, Close, Rename, SyncFolder };

enum class Effect {
    Fail,  // the call reports an error and changes nothing (ENOSPC, EIO)
    Short, // a write takes half of the bytes
    Kill,  // the process ends here: this call and every later one reach no disk
};

struct Fault {
    Step step;
    int call; // 1 for the first call of that step
    Effect effect;
};

// The real files, with faults at chosen calls.
class FaultyFileSystem final : public FileSystem {
public:
    explicit FaultyFileSystem(std::vector<Fault> faults) {
        for (const Fault& fault : faults) {
            effects[{fault.step, fault.call}] = fault.effect;
        }
    }

    // A killed process's files are closed by the system.
    ~FaultyFileSystem() override {
        for (const Handle file : open) {
            real.close(file);
        }
    }

    std::optional<QByteArray> read(const QString& path) override {
        return proceeds(Step::Read) ? real.read(path) : std::nullopt;
    }

    QStringList fileNames(const QString& folder) override {
        return proceeds(Step::List) ? real.fileNames(folder) : QStringList();
    }

    bool remove(const QString& path) override {
        return proceeds(Step::Remove) && real.remove(path);
    }

    bool removeAbandoned(const QString& path) override {
        return proceeds(Step::Remove) && real.removeAbandoned(path);
    }

    std::optional<Handle> create(const QString& path, const QString& permissionsOf) override {
        if (!proceeds(Step::Create)) {
            return std::nullopt;
        }
        const std::optional<Handle> file = real.create(path, permissionsOf);
        if (file) {
            open.insert(*file);
        }
        return file;
    }

    qint64 write(Handle file, QByteArrayView bytes) override {
        if (!proceeds(Step::Write)) {
            return -1;
        }
        return real.write(file, shortened ? bytes.first(bytes.size() / 2) : bytes);
    }

    bool sync(Handle file) override { return proceeds(Step::Sync) && real.sync(file); }

    // A failed close releases the handle all the same, as the system's does.
    bool close(Handle file) override {
        const bool proceeding = proceeds(Step::Close);
        if (killed) {
            return false;
        }
        open.erase(file);
        return real.close(file) && proceeding;
    }

    bool rename(const QString& from, const QString& to) override {
        return proceeds(Step::Rename) && real.rename(from, to);
    }

    bool syncFolder(const QString& folder) override {
        return proceeds(Step::SyncFolder) && real.syncFolder(folder);
    }

private:
    bool proceeds(Step step) {
        const int call = ++calls[step];
        const auto found = effects.find({step, call});
        const Effect* effect = found == effects.end() ? nullptr : &found->second;
        killed = killed || (effect && *effect == Effect::Kill);
        shortened = effect && *effect == Effect::Short;
        return !killed && !(effect && *effect == Effect::Fail);
    }

    FileSystem& real = systemFileSystem();
    std::map<std::pair<Step, int>, Effect> effects;
    std::map<Step, int> calls;
    std::set<Handle> open;
    bool killed = false;
    bool shortened = false;
};

} // namespace yurane::test
