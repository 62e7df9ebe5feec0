#pragma once

#include "platform/InUse.h"

#include <QString>

namespace yurane::platform {

// What the program asks of the process it runs in. main makes the process's own
// (ProcessApplication); a test makes one that runs the program from a scratch folder.
class Application : public InUse<Application> {
public:
    virtual ~Application() = default;

    // The application title: every message box's caption.
    QString Title() const;
    // The executable's directory, ending in a separator only at the root.
    virtual QString Path() const = 0;
    // The settings file of that name: beside the executable when one lies there (a portable
    // copy), else in the user's configuration folder, where the first write creates it.
    QString SettingsFile(const QString& name) const;
    // Another instance of this program runs for the same user. The first call takes the
    // instance lock, which lasts as long as the process.
    bool PrevInstance() const;
    // Whether another instance runs, asked without taking the lock: a command from the command
    // line goes to the running instance when there is one.
    static bool OtherInstanceRuns();

    // Set once the last form is unloaded: the program is ending and no window may come back.
    bool Ending() const { return ending_; }
    // Sets Ending, then ends the event loop.
    void LastFormUnloaded();

protected:
    Application() = default;
    virtual void Quit() = 0;

private:
    bool ending_ = false;
};

// The process's own: its executable's directory, and Qt's event loop.
class ProcessApplication final : public Application {
public:
    QString Path() const override;

protected:
    void Quit() override;
};

inline Application& App() {
    return Application::Current();
}

// Qt's own texts (the context menus of text boxes, standard buttons) in Japanese, as the
// program's are; where the translation is not installed they stay English.
void UseJapaneseQtTexts();

} // namespace yurane::platform
