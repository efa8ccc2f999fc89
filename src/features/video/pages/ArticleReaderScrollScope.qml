import QtQuick
import QtQuick.Controls.Material

// The article list's own scroll bar, switched off while the reading-progress slider stands in for it.
//     ScrollBar.vertical: ArticleReaderScrollScope { sliderShown: state.showProgressSlider }
ScrollBar {
    property bool sliderShown: false

    policy: sliderShown ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded
    visible: !sliderShown
}
