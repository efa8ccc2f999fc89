import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The root view's page stack. It registers with the navigator, which alone pushes and pops it, and opens the
// sheets the navigator names over the top page.
StackView {
    id: stack

    function pushPage(url, properties, immediate) {
        return stack.push(url, properties, immediate ? StackView.Immediate : StackView.PushTransition)
    }
    function popPage(immediate) {
        stack.pop(immediate ? StackView.Immediate : StackView.PopTransition)
    }
    function popToRootPage() {
        stack.pop(null)
    }

    // The sheet's file has a Popup at its root with a "result" property; it goes once it has closed.
    function openSheet(url, properties) {
        const component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        const sheet = component.createObject(stack, Object.assign({ parent: stack }, properties))
        if (!sheet)
            return null
        // The answer is known as soon as closing starts; the exit transition need not be waited for.
        sheet.aboutToHide.connect(() => Navigator.sheetClosed(sheet, sheet.result))
        sheet.closed.connect(() => sheet.destroy())
        sheet.open()
        return sheet
    }
    function closeSheet(sheet) {
        sheet.close()
    }

    Component.onCompleted: Navigator.attach(stack, stack.currentItem)
    Component.onDestruction: Navigator.detach(stack)
}
