/*
 * Checks path joining, file name lookup, command line splitting, program starts and machine
 * identity against the real file system and real programs. Tests that need files make their own
 * temporary folder and pass its paths to the functions. RunAndWait hands back the exit code of a
 * finished program, while StartDetached reports just whether the start worked, so the effect of
 * the program has to be waited for.
 */
#include <platform/os/Identity.h>
#include <platform/os/Paths.h>
#include <platform/os/Process.h>
#include <support/TempFolder.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

using namespace qvn;
using qvn::test::TempFolder;

TEST(Paths, JoinsWithOneSlash)
{
    EXPECT_EQ(JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(JoinPath("a", "b"), "a/b");
    // Separators on both sides of the joint collapse into one, written as a slash. An empty left
    // side adds none, so the result stays relative.
    EXPECT_EQ(JoinPath("a\\", "\\b"), "a/b");
    EXPECT_EQ(JoinPath("", "b"), "b");
    EXPECT_EQ(PortablePath("C:\\QVN\\DATOS"), "C:/QVN/DATOS");
}

TEST(Paths, CapitalisedNamesFindTheFileIgnoringCase)
{
    TempFolder folder;
    const QString lower = folder.Write("database.txt", "x");
    EXPECT_EQ(ResolveFileName(folder.File("DATABASE.TXT")), lower);
    EXPECT_EQ(ResolveFileName(folder.Path() + "\\database.txt"), lower);
    // With both spellings on disk the exact one wins; the search without case is a fallback. This
    // needs a file system that tells case apart.
    const QString exact = folder.Write("DATABASE.TXT", "y");
    EXPECT_EQ(ResolveFileName(folder.File("DATABASE.TXT")), exact);
    EXPECT_EQ(ResolveFileName(folder.File("MISSING.TXT")), folder.File("MISSING.TXT"));
}

TEST(Process, SplitsCommandLinesLikeTheSystem)
{
    // Inside quotes a doubled quote stands for one literal quote, an empty pair gives an empty
    // argument, and blanks alone give no arguments.
    const std::pair<const char *, QStringList> cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"\"/opt/my prog\" \"a b\"  c", {"/opt/my prog", "a b", "c"}},
        {"a \"\" b", {"a", "", "b"}},
        {"a \"say \"\"hi\"\"\"", {"a", "say \"hi\""}},
        {"  ", {}},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(SplitCommandLine(line), expected) << line;
}

TEST(Process, StartResultsTellWhyAProgramDidNotStart)
{
    TempFolder folder;
    const QString plain = folder.Write("plain.txt", "x");
    EXPECT_EQ(StartDetached("/nonexistent-folder-qvn/x", {}), StartResult::PathNotFound);
    EXPECT_EQ(StartDetached(folder.File("missing"), {}), StartResult::FileNotFound);
    EXPECT_EQ(StartDetached(plain, {}), StartResult::NotExecutable);
    EXPECT_EQ(StartDetached("qvn-no-such-program", {}), StartResult::FileNotFound);
}

TEST(Process, RunAndWaitNeverUsesAShell)
{
    TempFolder folder;
    int code = -1;
    const QString marker = folder.File("marker");
    // A shell would end echo at the semicolon and run touch, creating the marker. Passed straight
    // through, these are just words to print.
    ASSERT_TRUE(RunAndWait("/bin/echo", {"x;", "touch", marker, "&&", "true"}, &code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFileInfo::exists(marker));
    ASSERT_TRUE(RunAndWait("/bin/sh", {"-c", "exit 3"}, &code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(RunAndWait("/nonexistent-folder-qvn/x", {}));
}

TEST(Process, InputHandedOverOnStandardInputNotInTheArguments)
{
    TempFolder folder;
    const QString copy = folder.File("copy");
    // The shell only copies its standard input: what it got is in the file.
    ASSERT_EQ(StartDetached("/bin/sh", {"-c", "cat > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", copy}, "secreta\n"),
              StartResult::Started);
    QFile file(copy);
    // Polls for up to 200 x 25 ms = 5 s. The script renames its output into place once cat has
    // ended, so a file that exists is complete.
    for (int i = 0; i < 200 && !file.exists(); ++i)
        QThread::msleep(25);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("secreta\n"));
    EXPECT_EQ(StartDetached("/bin/true", {}, QByteArray(5000, 'x')), StartResult::Failed) << "more than a pipe holds";
    EXPECT_EQ(StartDetached(folder.File("missing"), {}, "x"), StartResult::FileNotFound);
}

TEST(Identity, UserHostAndAdapters)
{
    EXPECT_FALSE(LoginUserName().isEmpty());
    EXPECT_FALSE(HostName().isEmpty());
    // Six two-digit groups and five separators make 17 characters. A machine with no adapters
    // gives an empty list and passes.
    for (const QString &address : HardwareAddresses())
        EXPECT_EQ(address.size(), 17) << address.toStdString();
}
