/*
 * Checks that a platform manager whose program has no SDK beside it ignores one planted in the
 * working folder, logs the failed load and stays a generic machine.
 */
#include "PlatformTestSupport.h"

#include <QFile>

using namespace kelda;
using namespace kelda::test;

namespace {

// This program has no SDK beside it; its working folder has one.
class PlatformMgrWithoutSdkTest : public PlatformMgrFixture {};

TEST_F(PlatformMgrWithoutSdkTest, AnSdkInTheWorkingFolderIsNeverLoadedAndTheManagerHasNoPosition) {
    ASSERT_FALSE(QFile::exists(sdkBesideProgram()));
    const QString planted = QDir::current().filePath(QLatin1String(toughbook::SDK_FILE));
    ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("toughbook-lib")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STANDIN_SDK), planted));

    init();
    expectGenericForGood();
    EXPECT_FALSE(model().isSdkLoaded());
    EXPECT_EQ(model().getPlatformModel(), "(unknown)");
    EXPECT_TRUE(m_log.lines().contains("ERROR: m_toughbookLib.load() failed"));
    // RTLD_NOLOAD loads nothing itself and gives a handle only for a library already in the
    // process, so null shows the planted copy is not loaded.
    EXPECT_EQ(dlopen(planted.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

} // namespace
