#pragma once

#include <QString>

#include <functional>

namespace yurane::platform {

// What the program asks of the process it runs in.
class Application {
public:
    // The application title: every message box's caption.
    QString Title() const;
    // The executable's directory, ending in a separator only at the root.
    QString Path() const;
    // The settings file of that name: beside the executable when one lies there (a portable
    // copy), else in the user's configuration folder, where the first write creates it.
    QString SettingsFile(const QString& name) const;
    // Another instance of this program runs for the same user. The first call takes the
    // instance lock, which lasts as long as the process.
    bool PrevInstance() const;
    // Whether another instance runs, asked without taking the lock: a command from the command
    // line goes to the running instance when there is one.
    bool OtherInstanceRuns() const;

    // Set once the last form is unloaded: the program is ending and no window may come back.
    bool Ending() const { return ending_; }
    void LastFormUnloaded();
    // What happens then: quits the event loop; tests record it instead.
    void SetOnLastFormUnloaded(std::function<void()> action);
    // Tests start over after an ending, and run the program from a scratch directory.
    void ResetEnding() { ending_ = false; }
    void SetPathForTests(const QString& path) { pathForTests_ = path; }

private:
    bool ending_ = false;
    QString pathForTests_;
    std::function<void()> onLastFormUnloaded_;
};

inline Application App;

// Qt's own texts (the context menus of text boxes, standard buttons) in Japanese, as the
// program's are; where the translation is not installed they stay English.
void UseJapaneseQtTexts();

} // namespace yurane::platform
