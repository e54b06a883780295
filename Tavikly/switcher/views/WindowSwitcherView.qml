import QtQuick

Item {
    id: root
    objectName: "cmd-tab-cycle-view"
    required property var controller
    property bool showsBackdrop: false
}
