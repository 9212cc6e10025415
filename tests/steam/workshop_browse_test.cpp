// Browsing, subscribing and downloading community maps against the local store.
#include <algorithm>
#include <fstream>
#include <functional>

#include <stb/stb_image_write.h>

#include "editors/maps/MapDoc.h"
#include "steam/PreviewPicture.h"
#include "steam/WorkshopFiles.h"
#include "steam_test_support.h"

namespace {

// Drives the Workshop code against a store made of plain folders. A test writes items into the
// store, starts a browse, subscription or preview request, then pumps frames until the answer
// arrives and compares the result with what was written. Calls finish some pumps after they start,
// so checks made before pumping see the pending state and checks made after it see the outcome.
// The client and Workshop state outlive a single call, so the fixture resets both around each
// test.
constexpr const char* kMapText = "name = Casa de campo\nsize = 80\n";

// Pumps until the pending query is answered (bounded).
void settleQuery() {
    // The limit of 20 frames lets a query that is not answered show up as a failed check instead
    // of a hang.
    for (int i = 0; i < 20 && workshopQueryPending(); ++i) {
        steam::runCallbacks();
        pumpWorkshop();
    }
}

std::vector<uint8_t> pngBytes(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 200), out;
    // The callback has no captures, so it converts to the C function pointer the encoder wants,
    // and the output vector travels through the context pointer. Appending keeps the bytes in
    // order even if they come in several pieces.
    stbi_write_png_to_func([](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on to read it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

using WorkshopBrowse = PlatformFolder;

TEST_F(WorkshopBrowse, ABrowseWhileOneIsPendingSendsOneQueryAndDropsTheFirstAnswer) {
    addMapItem("Casa grande", 5);
    addMapItem("Fabrica", 9);
    browseWorkshop(TopRated, "");
    EXPECT_TRUE(workshopQueryPending());
    // The second browse just replaces what is wanted. The count stays at 1 until the first answer
    // is in, and then the pump that drops it sends the new query.
    browseWorkshop(Newest, "fabrica");
    EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 1u) << "no second query while one is out";
    pump(steam::kCallPumps);
    EXPECT_TRUE(workshopQueryPending()) << "the first answer was dropped and the new query sent";
    EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 2u);
    EXPECT_TRUE(workshopResults().empty());
    settleQuery();
    // Both items would match the first browse, so a single result titled Fabrica shows the list
    // came from the second one. The match also ignores case, since the search text was lower case.
    ASSERT_EQ(workshopResults().size(), 1u);
    EXPECT_EQ(workshopResults()[0].title, "Fabrica");
    EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 2u);
}

TEST_F(WorkshopBrowse, QueryKindsSearchAndSubscribedFilter) {
    const uint64_t casa = addMapItem("Mi CASA vieja", 3);
    const uint64_t other = addMapItem("Puerto", 4);
    addMapItem("La casita", 1);
    // A search text takes priority over the chosen list: the same Trending request has order 5 and
    // no trend days with text, but order 1 and 7 days without it.
    browseWorkshop(Trending, "casa");
    EXPECT_EQ(steam::lastQuery().order, 5) << "a search text makes a text search";
    EXPECT_EQ(steam::lastQuery().trendDays, 0);
    EXPECT_EQ(steam::lastQuery().searchText, "casa");
    settleQuery();
    browseWorkshop(Trending, "");
    EXPECT_EQ(steam::lastQuery().order, 1);
    EXPECT_EQ(steam::lastQuery().trendDays, 7);
    settleQuery();
    EXPECT_EQ(workshopResults().size(), 3u);

    steam::subscribeItem(casa, true);
    steam::subscribeItem(other, true);
    // Both Mi CASA vieja and Puerto are subscribed, and the text filter removes Puerto after the
    // answer arrives. The query itself carries no search text.
    browseWorkshop(Subscribed, "CASA");
    EXPECT_EQ(steam::lastQuery().order, 4);
    EXPECT_EQ(steam::lastQuery().searchText, "") << "the subscribed list filters locally";
    settleQuery();
    ASSERT_EQ(workshopResults().size(), 1u);
    EXPECT_EQ(workshopResults()[0].id, casa);
}

TEST_F(WorkshopBrowse, PagesOfFiftyAndErrorCodes) {
    // Votes equal the item's index, so the order by votes is known in advance and item 119 has to
    // come first.
    for (int i = 0; i < 120; ++i) addMapItem("Mapa " + std::to_string(i), uint32_t(i));
    browseWorkshop(TopRated, "");
    settleQuery();
    EXPECT_EQ(workshopResults().size(), 50u);
    EXPECT_EQ(workshopTotalResults(), 120);
    EXPECT_TRUE(workshopHasMorePages()) << "50 of 120";
    EXPECT_EQ(workshopNextPage(), 2u);
    EXPECT_EQ(workshopResults()[0].title, "Mapa 119") << "most votes first";
    // Two pages cover 100 of the 120 items, so one more is offered. The third page brings the last
    // 20, and results are appended to the list, not swapped for the new page.
    loadNextWorkshopPage();
    settleQuery();
    EXPECT_TRUE(workshopHasMorePages());
    loadNextWorkshopPage();
    settleQuery();
    EXPECT_EQ(workshopResults().size(), 120u);
    EXPECT_FALSE(workshopHasMorePages()) << "150 covers 120";

    struct Case {
        int code;
        const char* text;
    };
    for (const Case& c : {Case{21, "Steam está en modo desconectado."}, Case{2, "Steam devolvió un error al publicar."}}) {
        // The failure is armed for the next query, so it has to be set before the browse that
        // should meet it. The failed browse also clears the 120 results left from before.
        steam::failNextCall(steam::CallKind::Query, c.code);
        browseWorkshop(TopRated, "");
        settleQuery();
        ASSERT_NE(workshopStatusText(), nullptr);
        EXPECT_STREQ(workshopStatusText(), c.text);
        EXPECT_TRUE(workshopResults().empty());
    }
    // Here the call itself fails instead of returning an error code, so the code is 0 and the
    // player gets the connection message.
    steam::failNextCall(steam::CallKind::Query, 0, true);
    browseWorkshop(TopRated, "");
    settleQuery();
    EXPECT_STREQ(workshopStatusText(), "Sin conexión con Steam. Probá de nuevo en un rato.");
    EXPECT_EQ(steam::openCalls(), 0u) << "every answered query, a failed one too, is released";
}

TEST_F(WorkshopBrowse, ASubscriptionReadsSubscribedWhileTheStoreLagsAndDownloads) {
    const uint64_t id = addMapItem("Casa", 0, kMapText);
    WorkshopItem item;
    item.id = id;
    setWorkshopSubscribed(item, true);
    // The Workshop's own status answers with the player's choice at once, while the store's state
    // bits follow some pumps later. Reading the store directly would make the button flicker back.
    EXPECT_FALSE(steam::itemState(id) & steam::kItemSubscribed) << "the store has not caught up";
    WorkshopItemStatus st = workshopItemStatus(id);
    EXPECT_TRUE(st.subscribed);
    EXPECT_TRUE(st.downloading) << "the download starts with the subscription";
    EXPECT_FALSE(st.installed);
    // Stops on the first frame that reports the install, with ten frames as the limit.
    for (int i = 0; i < 10 && !st.installed; ++i) {
        pump();
        st = workshopItemStatus(id);
    }
    EXPECT_TRUE(st.subscribed);
    ASSERT_TRUE(st.installed);
    EXPECT_FALSE(st.failed);
    EXPECT_EQ(std::filesystem::path(st.mapFile).filename(), "mapa.txt");
    EXPECT_EQ(readText(st.mapFile), kMapText);
    EXPECT_EQ(subscribedMapFiles(), std::vector<std::string>{st.mapFile});

    // Unsubscribing reads back at once too, with no pump in between.
    setWorkshopSubscribed(item, false);
    EXPECT_FALSE(workshopItemStatus(id).subscribed);
}

TEST_F(WorkshopBrowse, TheFirstMapFileOfAFolderInByteOrder) {
    struct Case {
        std::vector<std::string> files;
        const char* first;
    };
    // Upper case sorts before lower case in byte order, so Z.txt beats a.txt. The extension is
    // matched exactly, so map.TXT does not count as a map.
    const Case cases[] = {
        {{"b.txt", "a.txt", "c.jpg"}, "a.txt"},
        {{"map.TXT"}, ""},
        {{"Z.txt", "a.txt"}, "Z.txt"},
        {{}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string dir = folder.file("case" + std::to_string(n++));
        // Each case folder also holds a directory named sub.txt. In the cases that expect an empty
        // name it is the one entry ending in .txt, so it would be returned if directories counted.
        std::filesystem::create_directories(dir + "/sub.txt");
        for (const std::string& f : c.files) writeText(dir + "/" + f, "x");
        const std::string found = firstMapFileIn(dir);
        EXPECT_EQ(found.empty() ? "" : std::filesystem::path(found).filename().string(), c.first) << dir;
    }
    // A folder that does not exist gives an empty name, the same as one without maps, and does not
    // throw.
    EXPECT_EQ(firstMapFileIn(folder.file("missing")), "");
}

TEST_F(WorkshopBrowse, AFailedDownloadRetriesOnlyOnRequest) {
    const uint64_t id = addMapItem("Casa", 0, kMapText);
    WorkshopItem item;
    item.id = id;
    // The download starts with the subscription, so the failure has to be armed before
    // subscribing.
    steam::failNextCall(steam::CallKind::Download, 16);
    setWorkshopSubscribed(item, true);
    testing::internal::CaptureStderr();
    WorkshopItemStatus st = workshopItemStatus(id);
    for (int i = 0; i < 10; ++i) {
        pump();
        st = workshopItemStatus(id);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Workshop: no se pudo bajar " + std::to_string(id) + " (EResult 16)"), std::string::npos) << err;
    EXPECT_TRUE(st.failed);
    EXPECT_FALSE(st.installed);
    // Ten frames have passed since the failure without a new download, so a broken item does not
    // keep the client busy.
    EXPECT_FALSE(steam::itemState(id) & steam::kItemDownloading) << "no new attempt by itself";

    // The armed failure was used up by the first attempt, so this one can succeed. It must also
    // clear the failed flag, checked below.
    retryWorkshopDownload(id);
    st = workshopItemStatus(id);
    EXPECT_TRUE(st.downloading);
    for (int i = 0; i < 10 && !st.installed; ++i) {
        pump();
        st = workshopItemStatus(id);
    }
    EXPECT_TRUE(st.installed);
    EXPECT_FALSE(st.failed);
}

TEST_F(WorkshopBrowse, AHostileContentFolderIsRefusedAndNothingIsWrittenOutside) {
    const uint64_t id = addMapItem("Trampa", 0, kMapText);
    const std::string content = steam::itemFolder(id) + "/content";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // Both cases keep a valid mapa.txt beside the odd entry. One unexpected entry refuses the
    // whole item; it is not skipped while the good map is installed.
    const Case cases[] = {
        {"a link to a file elsewhere", [&] { std::filesystem::create_symlink("/etc/hostname", content + "/z.txt"); }},
        {"a sub-folder", [&] { std::filesystem::create_directories(content + "/sub"); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(content);
        std::filesystem::create_directories(content);
        writeText(content + "/mapa.txt", kMapText);
        c.make();
        // The cases reuse one item id, and a failed download waits for a request, so the
        // remembered state is dropped to let the next case start fresh.
        forgetWorkshopState();
        testing::internal::CaptureStderr();
        const WorkshopItemStatus st = subscribeAndSettle(id);
        const std::string err = testing::internal::GetCapturedStderr();
        WorkshopItem item;
        item.id = id;
        EXPECT_TRUE(st.failed) << c.name;
        EXPECT_FALSE(st.installed) << c.name;
        EXPECT_NE(err.find("Workshop: contenido rechazado"), std::string::npos) << c.name << err;
        EXPECT_FALSE(std::filesystem::exists(steam::workshopRoot() + "/installed/" + std::to_string(id))) << c.name;
        // The partial folder must be gone as well, or a refused item would leave its copied files
        // behind in the installed folder.
        EXPECT_FALSE(std::filesystem::exists(steam::workshopRoot() + "/installed/" + std::to_string(id) + ".part"));
        // Unsubscribing and pumping lets the store catch up before the next case subscribes to the
        // same id.
        setWorkshopSubscribed(item, false);
        pump(3);
    }
}

TEST_F(WorkshopBrowse, PreviewsKeepFourInFlightAndRefuseBombs) {
    std::vector<uint64_t> ids;
    for (int i = 0; i < 5; ++i) {
        // Falling vote counts fix the order: Foto 0 to 4 take results 0 to 4, and the item without
        // votes comes last, at index 5.
        ids.push_back(addMapItem("Foto " + std::to_string(i), uint32_t(10 - i)));
        writeBytes(steam::itemFolder(ids.back()) + "/preview.jpg", pngBytes(4, 2));
    }
    // A picture whose header claims 100000 x 100000 pixels.
    std::vector<uint8_t> bomb = pngBytes(1, 1);
    const uint8_t huge[8] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};
    // In a PNG the width starts at byte 16, after the 8-byte signature and the length and type of
    // the header chunk, and the height follows it. Both are four bytes, high byte first, and
    // 0x000186A0 is 100000.
    std::copy(huge, huge + 8, bomb.begin() + 16);
    const uint64_t bombId = addMapItem("Bomba", 0);
    writeBytes(steam::itemFolder(bombId) + "/preview.jpg", bomb);

    browseWorkshop(TopRated, "");
    settleQuery();
    ASSERT_EQ(workshopResults().size(), 6u);
    for (int i = 0; i < 5; ++i) workshopResults()[size_t(i)].requestPreview();
    // Asking again for the same card adds no job, so the count below is 5 and not 6.
    workshopResults()[0].requestPreview();  // once per run
    int inFlight = 0;
    EXPECT_EQ(workshopPreviewJobs(&inFlight), 5);
    // Requests are queued and sent by the pump. Of the five jobs four go out, and the fifth waits
    // for a free place.
    pump();
    EXPECT_EQ(workshopPreviewJobs(&inFlight), 5);
    EXPECT_EQ(inFlight, 4);
    // The four calls finish together, and the pump then has room for the one left waiting.
    pump(steam::kCallPumps + 1);
    EXPECT_EQ(workshopPreviewJobs(&inFlight), 1) << "four done, the fifth sent";
    EXPECT_EQ(inFlight, 1);
    pump(steam::kCallPumps + 1);
    EXPECT_EQ(workshopPreviewJobs(), 0);
    for (int i = 0; i < 5; ++i) {
        // The files are named .jpg but hold PNG data, so a correct size shows that the format is
        // taken from the content.
        EXPECT_EQ(workshopResults()[size_t(i)].previewWidth, 4) << i;
        EXPECT_EQ(workshopResults()[size_t(i)].previewHeight, 2) << i;
    }

    testing::internal::CaptureStderr();
    ASSERT_EQ(workshopResults()[5].id, bombId);
    workshopResults()[5].requestPreview();
    pump(steam::kCallPumps + 2);
    const std::string err = testing::internal::GetCapturedStderr();
    // A width of 0 is how a card without a picture reads, and a refused one stays that way.
    EXPECT_EQ(workshopResults()[5].previewWidth, 0);
    EXPECT_NE(err.find("Workshop: foto rechazada"), std::string::npos) << err;

    // An address outside the store fails like a missing page.
    WorkshopItem outside;
    outside.id = 77;
    outside.previewUrl = "file:///etc/hostname";
    outside.requestPreview();
    pump(steam::kCallPumps + 2);
    // The job must end even though nothing could be fetched, or it would hold one of the four
    // places from then on.
    EXPECT_EQ(workshopPreviewJobs(), 0);
}

TEST_F(WorkshopBrowse, WithTheClientDownBrowsingSaysSoAndSampleMapsStandIn) {
    // The fixture started the client, so the test stops it to reach the offline path. The
    // fixture's own shutdown at the end then runs on a stopped client.
    steam::shutdown();
    browseWorkshop(TopRated, "");
    EXPECT_STREQ(workshopStatusText(), "El Workshop necesita Steam abierto y con conexión.");
    EXPECT_FALSE(workshopQueryPending());
    EXPECT_TRUE(subscribedMapFiles().empty());
    EXPECT_FALSE(workshopAvailable());

    loadSampleWorkshopMaps();
    // The sample maps make the Workshop usable without a running client, which was reported as
    // unavailable just above.
    EXPECT_TRUE(workshopAvailable());
    ASSERT_EQ(workshopResults().size(), 12u);
    EXPECT_EQ(workshopResults()[4].votesUp, 183u);
    EXPECT_EQ(workshopResults()[11].votesDown, 37u);
    EXPECT_EQ(workshopResults()[11].subscriptions, 312u);
    EXPECT_TRUE(workshopItemStatus(3000000003ull).installed);
    EXPECT_FALSE(workshopItemStatus(3000000004ull).subscribed);
    voteWorkshopItem(3000000001ull, true);
    voteWorkshopItem(3000000001ull, true);
    EXPECT_EQ(workshopResults()[1].votesUp, 454u);
    // Changing the vote moves it across: up goes from 454 back to 453 and down becomes 8. The
    // player has one vote per item, not one in each column.
    voteWorkshopItem(3000000001ull, false);
    EXPECT_EQ(workshopResults()[1].votesUp, 453u);
    EXPECT_EQ(workshopResults()[1].votesDown, 8u);
}

// ---------------------------------------------------------------------------
// A hostile store: long lists, links, raw names, numbers that overflow, pictures
// ---------------------------------------------------------------------------
TEST_F(WorkshopBrowse, TheSubscriptionsAreReadOncePerCallOnlyWhenChangedAndAtMostTenThousand) {
    std::filesystem::create_directories(steam::workshopRoot());
    std::string lines;
    // Each line holds an item id and a second number, and ids 1 to 3000 are written without
    // repeats, so the list length equals the line count.
    for (int id = 1; id <= 3000; ++id) lines += std::to_string(id) + " " + std::to_string(5000 + id) + "\n";
    writeText(steam::workshopRoot() + "/subscriptions.txt", lines);

    // The counter runs on from earlier reads, so the checks compare against this starting value
    // instead of fixed totals.
    uint64_t before = steam::subscriptionFileReads();
    EXPECT_EQ(steam::subscribedItems().size(), 3000u);
    EXPECT_EQ(steam::subscriptionFileReads(), before + 1) << "one read for the whole list";
    // The map list asks every frame it is drawn, and for every item's state:
    // nothing changed, nothing read.
    EXPECT_TRUE(subscribedMapFiles().empty());
    EXPECT_EQ(steam::subscribedItems().size(), 3000u);
    EXPECT_EQ(steam::subscriptionFileReads(), before + 1);

    // The change costs one read of the file, and the list still shows 3000. When the lag is over,
    // the new entry appears without reading the file again.
    steam::subscribeItem(99999, true);
    EXPECT_EQ(steam::subscribedItems().size(), 3000u) << "the store lags a couple of pumps";
    EXPECT_EQ(steam::subscriptionFileReads(), before + 2);
    pump(steam::kCallPumps);
    EXPECT_EQ(steam::subscribedItems().size(), 3001u);
    EXPECT_EQ(steam::subscriptionFileReads(), before + 2);

    for (int id = 3001; id <= 12000; ++id) lines += std::to_string(id) + " 1\n";
    // The file is rewritten from the lines kept here, which now number 12000 and no longer include
    // item 99999. The list has to notice the change made behind its back.
    writeText(steam::workshopRoot() + "/subscriptions.txt", lines);
    uint64_t linesBefore = 0, linesAfter = 0;
    before = steam::subscriptionFileReads(&linesBefore);
    EXPECT_EQ(steam::subscribedItems().size(), steam::kMaxListLines);
    EXPECT_EQ(steam::subscriptionFileReads(&linesAfter), before + 1);
    // The count of lines read shows that reading stops at the limit. Loading all 12000 and cutting
    // the list afterwards would pass the size check but not this one.
    EXPECT_EQ(linesAfter - linesBefore, steam::kMaxListLines);
}

TEST_F(WorkshopBrowse, LinksOutOfTheStoreAreRefusedAtEveryLevel) {
    namespace fs = std::filesystem;
    const std::string outside = folder.file("fuera");
    fs::create_directories(outside);
    // The outside folder gets a map and an item description that would both be accepted if a link
    // to them were followed.
    writeText(outside + "/secreto.txt", kMapText);
    writeText(outside + "/item.ini", "title=Falso\ntags=Maps\nvisibility=0\n");
    struct Case {
        const char* name;
        std::function<void(uint64_t id)> plant;
    };
    const auto installed = [](uint64_t id) { return steam::workshopRoot() + "/installed/" + std::to_string(id); };
    const Case cases[] = {
        {"the content folder is a link", [&](uint64_t id) {
             // The real folder has to go first, since a link cannot be created where a folder
             // exists.
             fs::remove_all(steam::itemFolder(id) + "/content");
             fs::create_directory_symlink(outside, steam::itemFolder(id) + "/content");
         }},
        {"the install folder is a link", [&](uint64_t id) {
             // Just the parent is created, because the link itself has to take the item's own
             // folder name.
             fs::create_directories(steam::workshopRoot() + "/installed");
             fs::create_directory_symlink(outside, installed(id));
         }},
        {"the install folder holds a link", [&](uint64_t id) {
             fs::create_directories(installed(id));
             fs::create_symlink(outside + "/secreto.txt", installed(id) + "/mapa.txt");
         }},
    };
    for (const Case& c : cases) {
        const uint64_t id = addMapItem(c.name, 0, kMapText);
        c.plant(id);
        testing::internal::CaptureStderr();
        const WorkshopItemStatus st = subscribeAndSettle(id);
        testing::internal::GetCapturedStderr();
        WorkshopItem item;
        item.id = id;
        // Nothing of the outside folder is listed, copied or counted as installed:
        // every map file offered lies inside the store, and is no link.
        const fs::path store = fs::canonical(steam::workshopRoot());
        for (const std::string& file : subscribedMapFiles()) {
            const fs::path real = fs::canonical(file);
            // Comparing path parts means the store counts as a parent only when all its parts come
            // first, so a sibling folder with a longer name does not match. Both paths are
            // resolved first, so links in the scratch path do not disturb the result.
            EXPECT_TRUE(std::mismatch(store.begin(), store.end(), real.begin(), real.end()).first == store.end())
                << c.name << ": " << file;
            EXPECT_FALSE(fs::is_symlink(file)) << c.name;
        }
        EXPECT_FALSE(st.installed && st.mapFile.find("secreto") != std::string::npos) << c.name;
        // The outside folder started with two files. A different count would mean the install
        // wrote or deleted through the link.
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 2) << c.name;
        setWorkshopSubscribed(item, false);
        pump(3);
    }

    // An item folder, or its item.ini, that is a link is no item.
    const uint64_t linked = addMapItem("Enlace", 0);
    // The item is created properly and its folder is then replaced, so the link stands at an id
    // the store really handed out.
    fs::remove_all(steam::itemFolder(linked));
    fs::create_directory_symlink(outside, steam::itemFolder(linked));
    const uint64_t iniLinked = addMapItem("Ini", 0);
    fs::remove(steam::itemFolder(iniLinked) + "/item.ini");
    fs::create_symlink(outside + "/item.ini", steam::itemFolder(iniLinked) + "/item.ini");
    steam::StoreItem read;
    EXPECT_FALSE(steam::readStoreItem(linked, read));
    EXPECT_FALSE(steam::readStoreItem(iniLinked, read));
    browseWorkshop(TopRated, "");
    settleQuery();
    for (const WorkshopItem& found : workshopResults()) EXPECT_NE(found.title, "Falso");
}

TEST_F(WorkshopBrowse, NamesFromTheStoreReachTheTerminalEscaped) {
    // A content entry named with terminal commands (a title change, a clear).
    const uint64_t id = addMapItem("Nombres", 0, kMapText);
    const std::string hostile = "\x1b]0;pwned\x07\x1b[2Jz.txt";
    // The name is given to a folder, which is refused as content, and so the name ends up in the
    // error message.
    std::filesystem::create_directories(steam::itemFolder(id) + "/content/" + hostile);
    testing::internal::CaptureStderr();
    subscribeAndSettle(id);
    // A map file over the size cap with such a name.
    writeText(folder.file(hostile), std::string(kMaxMapFileBytes + 1, '#'));
    MapDoc doc;
    // The file is one byte over the limit, so loading fails and reports the path. That is a second
    // route for the name to reach the terminal.
    EXPECT_FALSE(doc.load(folder.file(hostile)));
    const std::string err = testing::internal::GetCapturedStderr();
    // The doubled backslashes stand for visible text: the escape byte must come out as the four
    // characters \x1B, with upper-case digits.
    EXPECT_NE(err.find("no es un archivo comun: \\x1B]0;pwned\\x07\\x1B[2Jz.txt"), std::string::npos) << err;
    EXPECT_NE(err.find("\\x1B[2Jz.txt is larger than"), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
    EXPECT_EQ(err.find('\x07'), std::string::npos);
}

TEST_F(WorkshopBrowse, ItemNumbersAndVisibilityReadWithoutOverflow) {
    // Writes one description file and reads it back. It expects the read to succeed each time,
    // because a bad number falls back to a default and does not reject the item.
    const auto item = [](const std::string& ini) {
        const std::string path = steam::workshopRoot() + "/items/1/item.ini";
        std::filesystem::create_directories(steam::workshopRoot() + "/items/1");
        writeText(path, ini);
        steam::StoreItem read;
        EXPECT_TRUE(steam::readStoreItem(1, read));
        return read;
    };
    struct Case {
        const char* line;
        int visibility;
    };
    // Anything but a plain 0, 1 or 2 reads as 2. The value 4294967296 is 2 to the 32nd, so cutting
    // it to 32 bits would wrongly give 0.
    for (const Case& c : {Case{"visibility=4294967296", 2}, Case{"visibility=3", 2}, Case{"visibility=-0", 2},
                          Case{"visibility=1x", 2}, Case{"visibility=1", 1}, Case{"visibility=0", 0}})
        EXPECT_EQ(item(std::string("title=a\n") + c.line + "\n").visibility, c.visibility) << c.line;
    // Numbers too large for their field read as 0 and are neither wrapped nor capped: votes_up is
    // one past the 32-bit range and owner one past the 64-bit range. The subscribers value is the
    // largest 64-bit number and is kept.
    const steam::StoreItem numbers =
        item("votes_up=4294967296\nvotes_down=12\nowner=18446744073709551616\nsubscribers=18446744073709551615\n"
             "created=99999999999\nupdated=7\n");
    EXPECT_EQ(numbers.votesUp, 0u);
    EXPECT_EQ(numbers.votesDown, 12u);
    EXPECT_EQ(numbers.owner, 0u);
    EXPECT_EQ(numbers.subscribers, UINT64_MAX);
    EXPECT_EQ(numbers.timeCreated, 0u);
    EXPECT_EQ(numbers.timeUpdated, 7u);

    // One item under two spellings of its number is listed once.
    std::filesystem::remove_all(steam::workshopRoot() + "/items/1");
    const uint64_t id = addMapItem("Una vez", 3);
    // A leading zero gives a second folder with the same number. The other copy gains 22 zeros,
    // which is too large for 64 bits whatever the id, so neither may add a result.
    std::filesystem::copy(steam::itemFolder(id), steam::workshopRoot() + "/items/0" + std::to_string(id));
    std::filesystem::copy(steam::itemFolder(id), steam::workshopRoot() + "/items/" + std::to_string(id) + "0000000000000000000000");
    browseWorkshop(TopRated, "");
    settleQuery();
    ASSERT_EQ(workshopResults().size(), 1u);
    EXPECT_EQ(workshopResults()[0].id, id);
}

TEST_F(WorkshopBrowse, PreviewsAreHeldAtACardsSizeAndOnlyWhileShown) {
    struct Case {
        int w, h;
        bool decoded;
        int keptW, keptH;
    };
    // Pictures are shrunk to fit 640 by 360 with their shape kept, and small ones are not
    // enlarged: 1280 x 1280 is limited by height and becomes 360 x 360. A width of 1281 is refused
    // although the picture has few pixels.
    const Case cases[] = {
        {4, 2, true, 4, 2},          {640, 360, true, 640, 360}, {1280, 720, true, 640, 360},
        {1280, 1280, true, 360, 360}, {1281, 1, false, 0, 0},    {1, 8192, false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> png = pngBytes(c.w, c.h);
        PreviewPixels pixels;
        EXPECT_EQ(decodePreviewPicture(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), pixels),
                  c.decoded) << c.w << "x" << c.h;
        if (!c.decoded) continue;
        EXPECT_EQ(pixels.width, c.keptW) << c.w << "x" << c.h;
        EXPECT_EQ(pixels.height, c.keptH) << c.w << "x" << c.h;
        EXPECT_EQ(pixels.rgba.size(), size_t(c.keptW) * size_t(c.keptH) * 4);
    }

    // Found by the fuzz run: an 82-byte PNG whose chunk claims 700 MB made the
    // decoder set that much aside before reading. Not a picture.
    std::vector<uint8_t> longChunk = pngBytes(4, 2);
    const uint8_t claim[4] = {0x2C, 0x00, 0x00, 0x11};
    // The signature takes 8 bytes and the header chunk 25, so byte 33 is where the next chunk's
    // length begins.
    std::copy(claim, claim + 4, longChunk.begin() + 33);  // the first chunk after the header
    PreviewPixels none;
    EXPECT_FALSE(decodePreviewPicture(std::string_view(reinterpret_cast<const char*>(longChunk.data()), longChunk.size()), none));
    // BM opens a bitmap file. The zeros are added as a counted string because a literal would end
    // at the first one.
    const std::string notAPreview = "BM" + std::string(60, '\0');  // another kind the decoder knows
    EXPECT_FALSE(decodePreviewPicture(notAPreview, none));
    // Found by the fuzz run too: JPEGs whose scans read outside the decoder's
    // tables. Good JPEGs, plain and progressive, still decode.
    const std::string corpus = std::string(std::getenv("TS_SOURCE_DIR")) + "/tests/fuzz/corpus/preview/";
    for (const auto& [file, good] : {std::pair{"found_jpeg_scan_with_an_undefined_table.jpg", false},
                                     std::pair{"small.jpg", true}, std::pair{"progressive.jpg", true}})
        EXPECT_EQ(decodePreviewPicture(readText(corpus + file), none), good) << file;
    std::string tooManyCodes = readText(corpus + "small.jpg");
    const size_t table = tooManyCodes.find("\xFF\xC4");
    // Without this check a missing marker would make the offsets below wrap around and overwrite
    // unrelated bytes.
    ASSERT_NE(table, std::string::npos);
    // After the two marker bytes come two for the length and one for the table's id, so the
    // sixteen code counts start at offset 5. Setting each to 64 claims 1024 codes, while a table
    // holds at most 256.
    for (size_t i = table + 5; i < table + 21; ++i) tooManyCodes[i] = char(0x40);  // 16 x 64 codes in one table
    EXPECT_FALSE(decodePreviewPicture(tooManyCodes, none));

    // Two pages of four cards: the first page's pictures go once only the
    // second is drawn, and come back when the first is drawn again.
    for (int i = 0; i < 8; ++i)
        writeBytes(steam::itemFolder(addMapItem("Foto " + std::to_string(i), uint32_t(10 - i))) + "/preview.jpg",
                   pngBytes(4, 2));
    browseWorkshop(TopRated, "");
    settleQuery();
    ASSERT_EQ(workshopResults().size(), 8u);
    // Page 0 covers results 0 to 3 and page 1 covers 4 to 7. The request is repeated every frame
    // because it also marks the card as still shown.
    const auto drawPage = [](int page, int frames) {
        for (int f = 0; f < frames; ++f) {
            for (int i = 4 * page; i < 4 * page + 4; ++i) workshopResults()[size_t(i)].requestPreview();
            pump();
        }
    };
    drawPage(0, 10);
    EXPECT_EQ(workshopPreviewsHeld(), 4);
    // Sixty frames without a request is long enough for the first page's pictures to be let go, so
    // four are held and not eight.
    drawPage(1, 60);
    EXPECT_EQ(workshopPreviewsHeld(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(workshopResults()[size_t(i)].previewWidth, 0) << i;
    for (int i = 4; i < 8; ++i) EXPECT_EQ(workshopResults()[size_t(i)].previewWidth, 4) << i;
    drawPage(0, 10);
    EXPECT_EQ(workshopResults()[0].previewWidth, 4);
    // With no card asking any more, the last pictures are released by the pump alone.
    pump(60);  // the browser closed
    EXPECT_EQ(workshopPreviewsHeld(), 0);
}
