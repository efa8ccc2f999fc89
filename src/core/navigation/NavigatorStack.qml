import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The root view's page stack. It registers with the navigator, which alone pushes and pops it.
StackView {
    id: stack

    function pushPage(url, properties) {
        return stack.push(url, properties)
    }
    function popPage() {
        stack.pop()
    }
    function popToRootPage() {
        stack.pop(null)
    }

    Component.onCompleted: Navigator.attach(stack, stack.currentItem)
    Component.onDestruction: Navigator.detach(stack)
}
