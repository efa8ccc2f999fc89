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

    KelvuAppState {
        id: appState
        objectName: "kelvuAppState"
    }

    Component.onCompleted: {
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

        NavigatorStack {
            id: stack
            anchors.fill: parent
            initialItem: HomeShell {
                id: homeShell
                appState: appState
                controller: root.controller
            }
        }

        // Floating player and cast bar sit here, above every page; nothing in this client shows them.
        Item {
            id: mediaLayer
            objectName: "globalMediaLayer"
            anchors.fill: parent
        }
    }

    NoticeBar {
        parent: root.Window.window ? root.Window.window.contentItem : root
    }
}
