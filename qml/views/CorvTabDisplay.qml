import QtQuick 2.11

// The display tab; it comes with the display settings.
Item {}
