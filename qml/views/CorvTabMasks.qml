import QtQuick 2.11

// The masks and zones tab; it comes with the masks editing.
Item {}
