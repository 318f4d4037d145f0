// A terminal script is a text file the operator names: the terminal loads it line by line, skips
// blank lines and "##" comments, and sends the radar a reset and then the script's first command,
// as its chart does after a connect, a "SCRIPT: " command and the reset's reply. Whatever the file
// holds, no command password may reach the terminal's output.
//
// Input layout: the first line is the privileged command password provisioned for the run, the rest
// the script file's bytes.

#include "common/FuzzFolder.h"

#include "controllers/Controller.h"
#include "events/RadarMgrCmdRsp.h"
#include "events/RadarMgrConnectInd.h"
#include "models/guimgr/GuiMgrTerminalModel.h"
#include "models/radarinfo/RadarPasswords.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScxmlEvent>
#include <QStringList>

using kelda_fuzz::check;

namespace {

const QString RADAR = QStringLiteral("RadarMgr1");

// Runs the chart's actions by hand, each with the event that triggers it.
class Terminal : public kelda::GuiMgrTerminalModel {
public:
    explicit Terminal(kelda::Controller* ctrl) : GuiMgrTerminalModel(ctrl), m_ctrl(ctrl) {
        connect(this, &GuiMgrTerminalModel::termOutputRsp, this,
                [this](const QString& text, int) { m_output << text; });
    }

    void runScript(const QString& path) {
        kelda::RadarMgrConnectInd connected(QStringLiteral("GuiMgr"));
        deliver(connected, RADAR);
        onFirstRadarAvailable();
        TermCmdEntered entered(QStringLiteral("SCRIPT: ") + path);
        deliver(entered, QStringLiteral("GuiMgr"));
        onCmdEntered();
        onExecuteScript();
        // The reset's reply, with the number the request went out under.
        const uint32_t seq = m_ctrl->getSequenceMap().nextSeq() - 1;
        kelda::RadarMgrCmdRsp reply;
        reply.setSeq(seq);
        deliver(reply, RADAR);
        if (takeCmdRsp()) {
            onCmdRsp();
            onScriptCmdDone();
            sendScriptCmd();
        }
    }
    const QStringList& output() const { return m_output; }

private:
    void deliver(kelda::Event& e, const QString& sender) {
        e.setSender(sender);
        QScxmlEvent event;
        event.setName(e.getName());
        event.setData(QVariantMap{{QLatin1String(kelda::EVENT_DATA_KEY), e.ToVariant()}});
        setScxmlEvent(event);
    }

    kelda::Controller* m_ctrl;
    QStringList m_output;
};

// The terminal's own messages ("EMPTY SCRIPT", "RESET:PARAMETERS") are upper-case words, colons and
// spaces: a password made of those characters alone may be part of one without having leaked.
bool couldBeOwnText(const QString& password) {
    for (const QChar c : password) {
        if (!(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && c != QLatin1Char(':') &&
            c != QLatin1Char(' ')) {
            return false;
        }
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    const int newline = input.indexOf('\n');
    if (newline < 0) {
        return 0;
    }
    const QString password = QString::fromUtf8(input.left(newline));
    kelda_fuzz::WorkingFolder folder;
    check(QDir().mkpath(QStringLiteral("../.cred-store")));
    const QJsonObject passwords{{QStringLiteral("privilegedCommand"), password}};
    check(writeFile(QString::fromLatin1(kelda::RadarPasswords::FILE_PATH),
                    QJsonDocument(passwords).toJson(QJsonDocument::Compact)));
    const QString script = QStringLiteral("../script.txt");
    check(writeFile(script, input.mid(newline + 1)));

    kelda::Controller ctrl(QStringLiteral("GuiMgr"));
    Terminal terminal(&ctrl);
    terminal.runScript(script);
    // A password made of the mask's own stars is still in the text that masked it.
    if (!password.isEmpty() && !password.contains(QLatin1Char('*')) && !couldBeOwnText(password)) {
        for (const QString& line : terminal.output()) {
            check(!line.contains(password));
        }
    }
    return 0;
}
