#pragma once
// How the controls of this library reach the application's menu bar without
// linking it: the menu bar implements MenuCommands and installs a provider
// that makes it on first use. Without a provider (a test of the widgets
// alone) controls bind nothing.

#include <QString>
#include <functional>

class QAction;
class QObject;

namespace ui {

class MenuCommands {
public:
    using Handler = std::function<bool()>;
    using Enabler = std::function<void()>;

    virtual ~MenuCommands() = default;

    // Binds `handler` of `owner` to the menu item `name` for as long as the
    // owner lives (a focused control answers before its window).
    virtual void bind(QObject* owner, const QString& name, Handler handler) = 0;
    // The EnableMenuItems event of `owner`, run at each menu update.
    virtual void addEnabler(QObject* owner, Enabler enabler) = 0;
    // The item of that name, or nullptr.
    virtual QAction* item(const QString& name) const = 0;

    // The menu bar in use, or nullptr when no provider is installed.
    static MenuCommands* get();
    static void setProvider(std::function<MenuCommands*()> provider);
};

}  // namespace ui
