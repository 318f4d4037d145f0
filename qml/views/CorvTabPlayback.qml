import QtQuick 2.11

// The playback controls; they come with the playback views.
Item {}
