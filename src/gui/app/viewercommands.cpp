/*
 * Holds the viewer's key table and builds the File menu. Both only turn input into ViewerCommand
 * values; the window supplies how a command runs and whether it is available. A key must match its
 * row's modifiers exactly. Each menu entry keeps its command in the action's data, so availability
 * is refreshed every time the menu opens.
 */
#include "gui/app/viewercommands.h"

#include "gui/base/uitext.h"

#include <QMenu>

namespace {

using uitext::Text;

// One binding: a key, the exact set of modifiers it needs, and the command it runs.
struct KeyBinding {
    int key;
    Qt::KeyboardModifiers modifiers;
    ViewerCommand command;
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

// The same key with different modifiers gives different bindings: Ctrl+S runs VideoCapture, while
// S alone restores the default speed. Keypad Enter carries the keypad modifier, so Alt with keypad
// Enter needs its own row beside Alt+Return. If a key and modifier set appeared twice, the first
// row would win.
const KeyBinding kKeys[] = {
    {Qt::Key_O, Qt::ControlModifier, ViewerCommand::Open},
    {Qt::Key_S, Qt::ControlModifier, ViewerCommand::VideoCapture},
    {Qt::Key_P, Qt::ControlModifier, ViewerCommand::Print},
    {Qt::Key_M, Qt::ControlModifier, ViewerCommand::MapPopup},
    {Qt::Key_Return, Qt::AltModifier, ViewerCommand::ToggleVideoMaximize},
    {Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, ViewerCommand::ToggleVideoMaximize},
    {Qt::Key_F4, Qt::AltModifier, ViewerCommand::Close},
    {Qt::Key_F1, kNone, ViewerCommand::Help},
    {Qt::Key_Space, kNone, ViewerCommand::PlayPause},
    {Qt::Key_PageUp, kNone, ViewerCommand::Previous},
    {Qt::Key_PageDown, kNone, ViewerCommand::Next},
    {Qt::Key_Right, kNone, ViewerCommand::FastForward},
    {Qt::Key_Left, kNone, ViewerCommand::Rewind},
    {Qt::Key_Up, kNone, ViewerCommand::VolumeUp},
    {Qt::Key_Down, kNone, ViewerCommand::VolumeDown},
    {Qt::Key_M, kNone, ViewerCommand::Mute},
    {Qt::Key_B, kNone, ViewerCommand::DefaultBrightness},
    {Qt::Key_S, kNone, ViewerCommand::DefaultSpeed},
};

struct MenuEntry {
    TextId text;
    ViewerCommand command;
};

// Each action keeps its command as an int in its data, which the aboutToShow handler reads back.
// Triggering an action calls `run` with the captured command. The menu is the connection's
// context, so the connection ends when the menu is destroyed.
void AddEntries(QMenu* menu, std::initializer_list<MenuEntry> entries,
                const std::function<void(ViewerCommand)>& run) {
    for (const MenuEntry& entry : entries) {
        QAction* action = menu->addAction(Text(entry.text));
        action->setData(static_cast<int>(entry.command));
        QObject::connect(action, &QAction::triggered, menu,
                         [run, command = entry.command] { run(command); });
    }
}

QMenu* AddSubmenu(QMenu* menu, TextId title) {
    return menu->addMenu(uitext::Text(title));
}

}  // namespace

// A linear search that needs the modifiers to be equal, not merely included, so Ctrl+Shift+O
// matches no row. An unbound key yields nullopt, and HandleKey decides what to do with it.
std::optional<ViewerCommand> CommandForKey(int key, Qt::KeyboardModifiers modifiers) {
    for (const KeyBinding& binding : kKeys) {
        if (binding.key == key && binding.modifiers == modifiers) {
            return binding.command;
        }
    }
    return std::nullopt;
}

// Builds the File menu as a child of `parent`. Each entry runs through `run` and is enabled, each
// time the menu opens, by `available`.
QMenu* BuildFileMenu(QWidget* parent, std::function<void(ViewerCommand)> run,
                     std::function<bool(ViewerCommand)> available) {
    auto* menu = new QMenu(Text(TextId::MenuFile), parent);
    menu->setObjectName("fileMenu");
    AddEntries(menu,
               {{TextId::MenuFileOpen, ViewerCommand::Open},
                {TextId::MenuPrintPreview, ViewerCommand::PrintPreview},
                {TextId::MenuExportVideo, ViewerCommand::ExportVideo},
                {TextId::MenuExportIncidentPackage, ViewerCommand::ExportIncidentPackage}},
               run);
    menu->addSeparator();
    AddEntries(menu,
               {{TextId::MenuPlayPause, ViewerCommand::PlayPause},
                {TextId::MenuPrevious, ViewerCommand::Previous},
                {TextId::MenuNext, ViewerCommand::Next}},
               run);
    menu->addSeparator();
    AddEntries(AddSubmenu(menu, TextId::Brightness),
               {{TextId::MenuDarker, ViewerCommand::Darker},
                {TextId::MenuBrighter, ViewerCommand::Brighter},
                {TextId::MenuDefaultBrightness, ViewerCommand::DefaultBrightness}},
               run);
    AddEntries(AddSubmenu(menu, TextId::Speed),
               {{TextId::MenuFaster, ViewerCommand::Faster},
                {TextId::MenuSlower, ViewerCommand::Slower},
                {TextId::MenuDefaultSpeed, ViewerCommand::DefaultSpeed}},
               run);
    AddEntries(AddSubmenu(menu, TextId::Volume),
               {{TextId::MenuVolumeUp, ViewerCommand::VolumeUp},
                {TextId::MenuVolumeDown, ViewerCommand::VolumeDown},
                {TextId::MenuMute, ViewerCommand::Mute}},
               run);
    // Entries follow what the window can do at the moment the menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, available] {
        // findChildren searches recursively, so the actions of the Brightness, Speed and Volume
        // submenus, whose menus are children of this one, are refreshed too.
        for (QAction* action : menu->findChildren<QAction*>()) {
            // Actions without data, such as the ones that open the submenus and the separators,
            // keep their enabled state.
            if (action->data().isValid()) {
                action->setEnabled(available(static_cast<ViewerCommand>(action->data().toInt())));
            }
        }
    });
    return menu;
}
