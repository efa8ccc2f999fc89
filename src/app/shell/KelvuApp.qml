import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The root view: the theme, the background holder, the page stack with the home shell as its first page,
// and the media layer above every page.
Item {
    id: root

    // The app-wide controller, set by the entry point and handed to every page.
    property QtObject controller
    readonly property alias appState: appState
    readonly property alias homeShell: homeShell
    // The application's own name; the host's window keeps the title the program gives it.
    readonly property string title: "Kelvu Client"

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.palette.brand
    Material.accent: Theme.palette.brand
    Material.background: Theme.pageBackground

    // A sheet, dialog or menu takes its style from the window, not from the item that declares it: the
    // window carries the theme too, so each opens in the colours of the page under it.
    Binding {
        target: root.Window.window ? root.Window.window.Material : null
        property: "theme"
        value: root.Material.theme
    }
    Binding {
        target: root.Window.window ? root.Window.window.Material : null
        property: "primary"
        value: root.Material.primary
    }
    Binding {
        target: root.Window.window ? root.Window.window.Material : null
        property: "accent"
        value: root.Material.accent
    }
    // Drawn on the cards' colour, as the sheets built here are.
    Binding {
        target: root.Window.window ? root.Window.window.Material : null
        property: "background"
        value: Theme.palette.card
    }

    KelvuAppState {
        id: appState
        objectName: "kelvuAppState"
    }

    Component.onCompleted: {
        // The one tip every control shares goes at once, as the desktop's do: fading, it stayed half a second
        // over whatever the click had opened.
        ToolTip.toolTip.exit = null
        // Neither is awaited: the first frame shows the defaults.
        root.controller?.startInitialize?.()
        appState.start()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    AppBackgroundScope {
        id: backgroundScope
        anchors.fill: parent
        imagePath: appState.backgroundImage
        imageOpacity: appState.backgroundOpacity
        onImageChangeRequested: path => appState.setBackgroundImage(path)
        onOpacityChangeRequested: opacity => appState.setBackgroundOpacity(opacity)

        // The pages and the media layer above them, inside the frame a platform with picture in picture needs.
        SystemPipLayout {
            anchors.fill: parent
            pipActive: false

            Item {
                NavigatorStack {
                    id: stack
                    anchors.fill: parent
                    initialItem: HomeShell {
                        id: homeShell
                        appState: appState
                        controller: root.controller
                    }
                }

                // The floating player and the cast bar, above every page; nothing in this client shows them.
                Item {
                    id: mediaLayer
                    objectName: "globalMediaLayer"
                    anchors.fill: parent

                    FloatingVideoOverlay {
                        objectName: "floatingVideoOverlay"
                        anchors.fill: parent
                        bottomInset: castBar.visible ? 86 : 12
                        hideDelay: 3000
                        onExpandRequested: {
                            if (FloatingVideoController.hasSession)
                                Navigator.push("VideoDetailPage", { controller: root.controller,
                                                                     preview: FloatingVideoController.preview })
                        }
                    }
                    DlnaCastStatusBar {
                        id: castBar
                        objectName: "dlnaCastStatusBar"
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12 }
                        onOpenRequested: DlnaCastWidgets.showRemoteControl(castBar)
                    }
                }
            }
        }
    }

    // The application's own brightness: desktops let no application set the screen's.
    Rectangle {
        objectName: "screenDimming"
        parent: root.Window.window ? root.Window.window.contentItem : root
        anchors.fill: parent
        z: 1000
        color: "black"
        opacity: ScreenDimming.dimming
        visible: opacity > 0
    }

    NoticeBar {
        parent: root.Window.window ? root.Window.window.contentItem : root
        // Above the shell's navigation bar while the shell is the page shown.
        bottomInset: Navigator.depth <= 1 ? homeShell.bottomBarHeight : 0
    }

    // The keyboard's ways through every page, sheet and dialog, and the ring around its focus.
    KeyboardNavigation {
        id: keyboard
        window: root.Window.window
    }
    FocusRing {
        parent: root.Window.window ? root.Window.window.contentItem : root
        navigation: keyboard
    }
}
