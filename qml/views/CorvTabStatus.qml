import QtQuick 2.11

// The status tab; it comes with the status texts.
Item {}
