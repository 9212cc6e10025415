// Browsing, subscribing and downloading community maps against the local store.
#include <algorithm>
#include <fstream>

#include <stb/stb_image_write.h>

#include "editors/maps/MapDoc.h"
#include "steam_test_support.h"

namespace {

constexpr const char* kMapText = "name = Casa de campo\nsize = 80\n";

// Pumps until the pending query is answered (bounded).
void settleQuery() {
    for (int i = 0; i < 20 && workshopQueryPending(); ++i) {
        steam::runCallbacks();
        pumpWorkshop();
    }
}

std::vector<uint8_t> pngBytes(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 200), out;
    stbi_write_png_to_func([](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

using WorkshopBrowse = PlatformFolder;

TEST_F(WorkshopBrowse, ABrowseWhileOneIsPendingSendsOneQueryAndDropsTheFirstAnswer) {
    addMapItem("Casa grande", 5);
    addMapItem("Fabrica", 9);
    browseWorkshop(TopRated, "");
    EXPECT_TRUE(workshopQueryPending());
    browseWorkshop(Newest, "fabrica");
    EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 1u) << "no second query while one is out";
    pump(steam::kCallPumps);
    EXPECT_TRUE(workshopQueryPending()) << "the first answer was dropped and the new query sent";
    EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 2u);
    EXPECT_TRUE(workshopResults().empty());
    settleQuery();
    ASSERT_EQ(workshopResults().size(), 1u);
    EXPECT_EQ(workshopResults()[0].title, "Fabrica");
    EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 2u);
}

TEST_F(WorkshopBrowse, QueryKindsSearchAndSubscribedFilter) {
    const uint64_t casa = addMapItem("Mi CASA vieja", 3);
    const uint64_t other = addMapItem("Puerto", 4);
    addMapItem("La casita", 1);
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
    browseWorkshop(Subscribed, "CASA");
    EXPECT_EQ(steam::lastQuery().order, 4);
    EXPECT_EQ(steam::lastQuery().searchText, "") << "the subscribed list filters locally";
    settleQuery();
    ASSERT_EQ(workshopResults().size(), 1u);
    EXPECT_EQ(workshopResults()[0].id, casa);
}

TEST_F(WorkshopBrowse, PagesOfFiftyAndErrorCodes) {
    for (int i = 0; i < 120; ++i) addMapItem("Mapa " + std::to_string(i), uint32_t(i));
    browseWorkshop(TopRated, "");
    settleQuery();
    EXPECT_EQ(workshopResults().size(), 50u);
    EXPECT_EQ(workshopTotalResults(), 120);
    EXPECT_TRUE(workshopHasMorePages()) << "50 of 120";
    EXPECT_EQ(workshopNextPage(), 2u);
    EXPECT_EQ(workshopResults()[0].title, "Mapa 119") << "most votes first";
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
        steam::failNextCall(steam::CallKind::Query, c.code);
        browseWorkshop(TopRated, "");
        settleQuery();
        ASSERT_NE(workshopStatusText(), nullptr);
        EXPECT_STREQ(workshopStatusText(), c.text);
        EXPECT_TRUE(workshopResults().empty());
    }
    steam::failNextCall(steam::CallKind::Query, 0, true);
    browseWorkshop(TopRated, "");
    settleQuery();
    EXPECT_STREQ(workshopStatusText(), "Sin conexión con Steam. Probá de nuevo en un rato.");
}

TEST_F(WorkshopBrowse, ASubscriptionReadsSubscribedWhileTheStoreLagsAndDownloads) {
    const uint64_t id = addMapItem("Casa", 0, kMapText);
    WorkshopItem item;
    item.id = id;
    setWorkshopSubscribed(item, true);
    EXPECT_FALSE(steam::itemState(id) & steam::kItemSubscribed) << "the store has not caught up";
    WorkshopItemStatus st = workshopItemStatus(id);
    EXPECT_TRUE(st.subscribed);
    EXPECT_TRUE(st.downloading) << "the download starts with the subscription";
    EXPECT_FALSE(st.installed);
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

    setWorkshopSubscribed(item, false);
    EXPECT_FALSE(workshopItemStatus(id).subscribed);
}

TEST_F(WorkshopBrowse, TheFirstMapFileOfAFolderInByteOrder) {
    struct Case {
        std::vector<std::string> files;
        const char* first;
    };
    const Case cases[] = {
        {{"b.txt", "a.txt", "c.jpg"}, "a.txt"},
        {{"map.TXT"}, ""},
        {{"Z.txt", "a.txt"}, "Z.txt"},
        {{}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string dir = folder.file("case" + std::to_string(n++));
        std::filesystem::create_directories(dir + "/sub.txt");
        for (const std::string& f : c.files) writeText(dir + "/" + f, "x");
        const std::string found = firstMapFileIn(dir);
        EXPECT_EQ(found.empty() ? "" : std::filesystem::path(found).filename().string(), c.first) << dir;
    }
    EXPECT_EQ(firstMapFileIn(folder.file("missing")), "");
}

TEST_F(WorkshopBrowse, AFailedDownloadRetriesOnlyOnRequest) {
    const uint64_t id = addMapItem("Casa", 0, kMapText);
    WorkshopItem item;
    item.id = id;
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
    EXPECT_FALSE(steam::itemState(id) & steam::kItemDownloading) << "no new attempt by itself";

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
    const Case cases[] = {
        {"a link to a file elsewhere", [&] { std::filesystem::create_symlink("/etc/hostname", content + "/z.txt"); }},
        {"a sub-folder", [&] { std::filesystem::create_directories(content + "/sub"); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(content);
        std::filesystem::create_directories(content);
        writeText(content + "/mapa.txt", kMapText);
        c.make();
        forgetWorkshopState();
        WorkshopItem item;
        item.id = id;
        setWorkshopSubscribed(item, true);
        testing::internal::CaptureStderr();
        WorkshopItemStatus st = workshopItemStatus(id);
        for (int i = 0; i < 10; ++i) {
            pump();
            st = workshopItemStatus(id);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(st.failed) << c.name;
        EXPECT_FALSE(st.installed) << c.name;
        EXPECT_NE(err.find("Workshop: contenido rechazado"), std::string::npos) << c.name << err;
        EXPECT_FALSE(std::filesystem::exists(steam::workshopRoot() + "/installed/" + std::to_string(id))) << c.name;
        EXPECT_FALSE(std::filesystem::exists(steam::workshopRoot() + "/installed/" + std::to_string(id) + ".part"));
        setWorkshopSubscribed(item, false);
        pump(3);
    }
}

TEST_F(WorkshopBrowse, PreviewsKeepFourInFlightAndRefuseBombs) {
    std::vector<uint64_t> ids;
    for (int i = 0; i < 5; ++i) {
        ids.push_back(addMapItem("Foto " + std::to_string(i), uint32_t(10 - i)));
        writeBytes(steam::itemFolder(ids.back()) + "/preview.jpg", pngBytes(4, 2));
    }
    // A picture whose header claims 100000 x 100000 pixels.
    std::vector<uint8_t> bomb = pngBytes(1, 1);
    const uint8_t huge[8] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};
    std::copy(huge, huge + 8, bomb.begin() + 16);
    const uint64_t bombId = addMapItem("Bomba", 0);
    writeBytes(steam::itemFolder(bombId) + "/preview.jpg", bomb);

    browseWorkshop(TopRated, "");
    settleQuery();
    ASSERT_EQ(workshopResults().size(), 6u);
    for (int i = 0; i < 5; ++i) workshopResults()[size_t(i)].requestPreview();
    workshopResults()[0].requestPreview();  // once per run
    int inFlight = 0;
    EXPECT_EQ(workshopPreviewJobs(&inFlight), 5);
    pump();
    EXPECT_EQ(workshopPreviewJobs(&inFlight), 5);
    EXPECT_EQ(inFlight, 4);
    pump(steam::kCallPumps + 1);
    EXPECT_EQ(workshopPreviewJobs(&inFlight), 1) << "four done, the fifth sent";
    EXPECT_EQ(inFlight, 1);
    pump(steam::kCallPumps + 1);
    EXPECT_EQ(workshopPreviewJobs(), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(workshopResults()[size_t(i)].previewWidth, 4) << i;
        EXPECT_EQ(workshopResults()[size_t(i)].previewHeight, 2) << i;
    }

    testing::internal::CaptureStderr();
    ASSERT_EQ(workshopResults()[5].id, bombId);
    workshopResults()[5].requestPreview();
    pump(steam::kCallPumps + 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(workshopResults()[5].previewWidth, 0);
    EXPECT_NE(err.find("Workshop: foto rechazada"), std::string::npos) << err;

    // An address outside the store fails like a missing page.
    WorkshopItem outside;
    outside.id = 77;
    outside.previewUrl = "file:///etc/hostname";
    outside.requestPreview();
    pump(steam::kCallPumps + 2);
    EXPECT_EQ(workshopPreviewJobs(), 0);
}

// Browsing page after page keeps a bounded number of pictures: the oldest go
// first, and an item shown again fetches its picture again.
TEST_F(WorkshopBrowse, KeptPreviewsStopAtTheirBoundOldestFirstAndComeBackWhenAskedAgain) {
    const int items = int(kKeptWorkshopPreviews) + 6;
    for (int i = 0; i < items; ++i) {
        const uint64_t id = addMapItem("Foto " + std::to_string(i), uint32_t(items - i));
        writeBytes(steam::itemFolder(id) + "/preview.jpg", pngBytes(2, 2));
    }
    browseWorkshop(TopRated, "");
    settleQuery();
    for (int page = 0; page < 10 && workshopHasMorePages(); ++page) {
        loadNextWorkshopPage();
        settleQuery();
    }
    ASSERT_EQ(int(workshopResults().size()), items);
    const auto fetchAll = [] {
        for (int i = 0; i < 2000 && workshopPreviewJobs() > 0; ++i) pump();
    };
    for (const WorkshopItem& item : workshopResults()) item.requestPreview();
    fetchAll();
    EXPECT_EQ(workshopPreviewsKept(), int(kKeptWorkshopPreviews));
    for (int i = 0; i < items; ++i)
        EXPECT_EQ(workshopResults()[size_t(i)].previewWidth, i < 6 ? 0 : 2) << i;

    workshopResults()[0].requestPreview();
    fetchAll();
    EXPECT_EQ(workshopResults()[0].previewWidth, 2) << "fetched again";
    EXPECT_EQ(workshopResults()[6].previewWidth, 0) << "the oldest kept one went in its place";
    EXPECT_EQ(workshopPreviewsKept(), int(kKeptWorkshopPreviews));
}

TEST_F(WorkshopBrowse, WithTheClientDownBrowsingSaysSoAndSampleMapsStandIn) {
    steam::shutdown();
    browseWorkshop(TopRated, "");
    EXPECT_STREQ(workshopStatusText(), "El Workshop necesita Steam abierto y con conexión.");
    EXPECT_FALSE(workshopQueryPending());
    EXPECT_TRUE(subscribedMapFiles().empty());
    EXPECT_FALSE(workshopAvailable());

    loadSampleWorkshopMaps();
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
    voteWorkshopItem(3000000001ull, false);
    EXPECT_EQ(workshopResults()[1].votesUp, 453u);
    EXPECT_EQ(workshopResults()[1].votesDown, 8u);
}
