// Open With asks the desktop about a file's type and then its parent types,
// as the desktop does; textures are described by this program's own type.
#include "AppTestUtil.h"
#include "PrefsTestUtil.h"

#include "app/openwith/DefaultApplication.h"

#include <QMimeDatabase>

#include <gtest/gtest.h>

#include <map>

namespace {

// Asked is the types in the order they were asked about. Type and App hold the last final answer,
// and Answers counts the final callbacks.
struct TWalk {
    QStringList Asked;
    QString Type, App;
    int Answers = 0;
};

// Walks `types` with defaults set up for the types in `defaults`.
TWalk Walk(const QStringList& types, const std::map<QString, QString>& defaults) {
    TWalk walk;
    // Both callbacks here answer before they return, so the whole walk ends inside this call.
    FindDefaultApplication(
        types,
        [&](const QString& type, std::function<void(const QString&)> answer) {
            walk.Asked << type;
            const auto found = defaults.find(type);
            // An empty string means the type has no default application, and the walk goes on to
            // the next type.
            answer(found == defaults.end() ? QString() : found->second);
        },
        [&](const QString& type, const QString& app) {
            walk.Type = type;
            walk.App = app;
            ++walk.Answers;
        });
    return walk;
}

}  // namespace

TEST(OpenWith, ParentTypesAreAskedInTurnUntilOneHasADefaultApplication) {
    // The type comes first, then its parents, from the most specific to the most general.
    const QStringList readme = {"text/x-readme", "text/plain", "application/octet-stream"};
    // Each case gives the defaults that are set up, the answer expected and how many types are
    // asked. For example, with only text/plain set, text/x-readme is asked and then text/plain, so
    // 2 types. With no default among the three, all 3 are asked and the answer is empty.
    struct TCase {
        std::map<QString, QString> Defaults;
        QString Type, App;
        int AskedCount;
    } cases[] = {
        {{{"text/plain", "editor.desktop"}}, "text/plain", "editor.desktop", 2},
        {{{"text/x-readme", "reader.desktop"}, {"text/plain", "editor.desktop"}},
         "text/x-readme",
         "reader.desktop",
         1},
        {{{"application/octet-stream", "hex.desktop"}}, "application/octet-stream", "hex.desktop", 3},
        {{{"image/png", "viewer.desktop"}}, "", "", 3},
    };
    for (const TCase& c : cases) {
        const TWalk walk = Walk(readme, c.Defaults);
        // There is exactly one final answer, even when no type has a default.
        EXPECT_EQ(walk.Answers, 1);
        EXPECT_EQ(walk.Type, c.Type);
        EXPECT_EQ(walk.App, c.App);
        EXPECT_EQ(walk.Asked, readme.mid(0, c.AskedCount));
    }
    // An empty list of types still ends with one final answer.
    EXPECT_EQ(Walk({}, {}).Answers, 1);
}

TEST(OpenWith, AnAnswerThatComesLaterGoesOnWithTheNextType) {
    // The answers are held back here, so the walk must go on from inside the answer callback
    // rather than from a loop.
    std::vector<std::pair<QString, std::function<void(const QString&)>>> pending;
    QString found = "none yet";
    FindDefaultApplication(
        {"text/x-readme", "text/plain"},
        [&](const QString& type, std::function<void(const QString&)> answer) {
            pending.emplace_back(type, std::move(answer));
        },
        [&](const QString& type, const QString& app) { found = type + " " + app; });
    // Only the first type is asked until its answer arrives.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(found, "none yet");
    // An empty answer for text/x-readme makes the walk ask about text/plain from inside this call.
    pending[0].second(QString());
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[1].first, "text/plain");
    pending[1].second("editor.desktop");
    EXPECT_EQ(found, "text/plain editor.desktop");
}

TEST(OpenWith, TypesToAskFollowTheMimeDatabase) {
    const QMimeDatabase database;
    // The type comes first, followed by the parents the database gives for it, and text/plain
    // appears only once.
    const QStringList readme = TypesToAsk("text/x-readme", database);
    ASSERT_GE(readme.size(), 2);
    EXPECT_EQ(readme[0], "text/x-readme");
    EXPECT_TRUE(readme.contains("text/plain"));
    EXPECT_EQ(readme.count("text/plain"), 1);
    // A type the database does not know gives a list of just itself.
    EXPECT_EQ(TypesToAsk("application/x-made-up-here", database), QStringList("application/x-made-up-here"));
}

TEST(OpenWith, TexturesAreDescribedByTheProgramsOwnType) {
    TTempFolder temp;
    // The same bytes are saved under two names, one of them with an upper-case extension.
    // photo.raw has the extension with other content, and wall.dat has the content with another
    // extension. The expectations show that both the extension and the content are needed.
    const QByteArray texture = QByteArray("ipaR8888\0\0\1\0\1\0\1\0", 16) + QByteArray(4, '\x7f');
    WriteBytes(temp.Path("wall.raw"), texture);
    WriteBytes(temp.Path("WALL2.RAW"), texture);
    WriteBytes(temp.Path("photo.raw"), QByteArray("IIU\0\x18\0\0\0", 8) + QByteArray(64, '\0'));
    WriteBytes(temp.Path("wall.dat"), texture);
    WriteBytes(temp.Path("readme"), "Read me first.\n");
    const QMimeDatabase database;
    EXPECT_EQ(OpenWithMimeType(temp.Path("wall.raw"), database), "image/x-vorn-texture");
    EXPECT_EQ(OpenWithMimeType(temp.Path("WALL2.RAW"), database), "image/x-vorn-texture");
    EXPECT_NE(OpenWithMimeType(temp.Path("photo.raw"), database), "image/x-vorn-texture");
    EXPECT_NE(OpenWithMimeType(temp.Path("wall.dat"), database), "image/x-vorn-texture");
    // A file with no extension holding plain text gets its type from the database.
    EXPECT_EQ(OpenWithMimeType(temp.Path("readme"), database), "text/x-readme");
}
