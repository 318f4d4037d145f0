import QtQuick 2.11

// The terminal window; it comes with the terminal views.
Item {}
