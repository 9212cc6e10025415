// Publishing maps to the local store, the preview picture, the editor's
// Workshop box, and a map's whole trip from the editor back into the map list.
#include <memory>

#include <stb/stb_image.h>

#include "editors/maps/MapDoc.h"
#include "steam/WorkshopBox.h"
#include "steam_test_support.h"

namespace {

// Pumps until the publish finishes (bounded), recording each status text seen.
std::vector<std::string> finishPublish() {
    std::vector<std::string> texts;
    // The limit of 40 rounds turns a publish that never ends into a failed expectation instead of
    // a hanging test.
    for (int i = 0; i < 40 && publishStatus().active && !publishStatus().finished; ++i) {
        steam::runCallbacks();
        pumpWorkshop();
        // Repeats in a row are stored once, so the list reads as the sequence of stages. Each text
        // is sampled after a pump, so it holds what that round left behind.
        if (texts.empty() || texts.back() != publishStatus().statusText) texts.push_back(publishStatus().statusText);
    }
    return texts;
}

// Two walls from the origin, one 6 units along x and one 6 units along z. The different ends let
// the round-trip test tell them apart after loading.
MapDoc wallMap(const std::string& name) {
    MapDoc doc;
    doc.name = name;
    doc.description = "Dos paredes";
    MapElement wall;
    wall.a = {0.0f, 0.0f, 0.0f};
    wall.b = {6.0f, 0.0f, 0.0f};
    doc.elements.push_back(wall);
    // push_back stored a copy, so changing the end here leaves the first wall as it was.
    wall.b = {0.0f, 0.0f, 6.0f};
    doc.elements.push_back(wall);
    return doc;
}

// The editor's save: the map's file in the maps folder.
bool saveInMaps(MapDoc& doc) {
    // The path is set before saving because the publish reads the file through doc.path. It is
    // built from the name, so "Casa" is saved as Casa.txt.
    doc.path = mapsFolder() + "/" + doc.name + ".txt";
    return doc.save(doc.path);
}

}  // namespace

using WorkshopPublish = PlatformFolder;

TEST_F(WorkshopPublish, WithTheClientDownItFailsAtOnceAndNeverCallsBack) {
    steam::shutdown();
    int calls = 0;
    // The failure is reported inside this call: the checks that follow run before any pump. The
    // pumps after them show that the callback does not arrive late either.
    publishToWorkshop({0, "Mapa", "", "", "maps/x.txt", "", 0}, [&](uint64_t) { ++calls; });
    EXPECT_TRUE(publishStatus().active);
    EXPECT_TRUE(publishStatus().finished);
    EXPECT_FALSE(publishStatus().succeeded);
    EXPECT_EQ(publishStatus().errorText, "El Workshop necesita Steam abierto y con conexión.");
    pump(10);
    EXPECT_EQ(calls, 0);
    // A finished publish stays active so its outcome can be read, until this call clears it.
    // Pumping afterwards must not bring it back.
    clearPublishStatus();
    EXPECT_FALSE(publishStatus().active);
    pumpPublish();
    EXPECT_FALSE(publishStatus().active);
}

TEST_F(WorkshopPublish, ANewMapIsCreatedCalledBackOnceUploadedAndPublished) {
    MapDoc doc = wallMap("Casa");
    ASSERT_TRUE(saveInMaps(doc));
    std::vector<uint64_t> created;
    const std::string title(200, 'a');
    std::string description(7998, 'd');
    // The text is now 7998 + 2 = 8000 bytes. Cutting at 7999 would leave half of the letter, so
    // the cut steps back to 7998.
    description += "é";  // 2 bytes across the 7999-byte limit
    // The leading 0 asks for a new item. The last field is the visibility, and 3 is the unknown
    // value that ends up stored as 0.
    publishToWorkshop({0, title, description, "", doc.path, "", 3},
                      [&](uint64_t id) {
                          // Checked inside the callback: the new id is handed over while the
                          // status still shows the creating stage, before the upload stage
                          // appears.
                          EXPECT_EQ(publishStatus().statusText, "Creando el mapa en el Workshop...");
                          created.push_back(id);
                      });
    EXPECT_EQ(publishStatus().statusText, "Creando el mapa en el Workshop...");
    const std::vector<std::string> texts = finishPublish();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(publishStatus().succeeded) << publishStatus().errorText;
    EXPECT_EQ(publishStatus().statusText, "¡Publicado!");
    EXPECT_EQ(publishStatus().progress, 1.0f);
    EXPECT_EQ(publishStatus().itemId, created[0]);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Subiendo el mapa..."), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Terminando..."), texts.end());

    steam::StoreItem item;
    ASSERT_TRUE(steam::readStoreItem(created[0], item));
    EXPECT_EQ(item.title, std::string(128, 'a'));
    EXPECT_EQ(item.description, std::string(7998, 'd')) << "the accented letter is not split";
    EXPECT_EQ(item.visibility, 0) << "an unknown visibility publishes to everyone";
    EXPECT_EQ(item.tags, "Maps");
    EXPECT_EQ(item.owner, steam::steamId());
    // The upload keeps the map's own file name and its exact bytes.
    EXPECT_EQ(readText(steam::itemFolder(created[0]) + "/content/Casa.txt"), readText(doc.path));
    EXPECT_TRUE(std::filesystem::is_directory("maps/.workshop/" + std::to_string(created[0])));
}

TEST_F(WorkshopPublish, UpdatingADeletedItemCreatesANewOneAndOthersItemsAreRefused) {
    MapDoc doc = wallMap("Casa");
    ASSERT_TRUE(saveInMaps(doc));
    std::vector<uint64_t> created;
    // No item has this id, so the update falls back to creating one. The status shows the
    // requested id at first and switches to the new one, and the callback reports the new id only.
    publishToWorkshop({424242, "Casa", "", "arreglos", doc.path, "", 0}, [&](uint64_t id) { created.push_back(id); });
    EXPECT_EQ(publishStatus().itemId, 424242u);
    finishPublish();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_NE(created[0], 424242u);
    EXPECT_TRUE(publishStatus().succeeded);
    EXPECT_EQ(publishStatus().itemId, created[0]);

    const uint64_t theirs = addMapItem("Ajeno");
    // Somebody else's item is refused with the text for result 15 and is not replaced by a new
    // item, unlike the deleted one above. A null callback is accepted.
    publishToWorkshop({theirs, "Casa", "", "", doc.path, "", 0}, nullptr);
    finishPublish();
    EXPECT_FALSE(publishStatus().succeeded);
    EXPECT_EQ(publishStatus().errorText, workshopErrorText(15));

    publishToWorkshop({0, "Casa", "", "", "maps/no_existe.txt", "", 0}, nullptr);
    finishPublish();
    EXPECT_EQ(publishStatus().errorText, "No se pudo preparar el archivo del mapa.");

    for (auto [kind, io] : {std::pair{steam::CallKind::Create, true}, std::pair{steam::CallKind::Submit, true}}) {
        // The failure has to be armed before publishing, since it applies to the next call of that
        // kind. With io set, creating and submitting both end in the same connection message.
        steam::failNextCall(kind, 0, io);
        publishToWorkshop({0, "Casa", "", "", doc.path, "", 0}, nullptr);
        finishPublish();
        EXPECT_EQ(publishStatus().errorText, "Sin conexión con Steam. Probá de nuevo en un rato.");
        EXPECT_EQ(steam::openCalls(), 0u) << "a call failed on input/output is released";
    }
    // Here the call itself comes back, carrying result 25, so the message is chosen by that result
    // instead of the connection text.
    steam::failNextCall(steam::CallKind::Create, 25);
    publishToWorkshop({0, "Casa", "", "", doc.path, "", 0}, nullptr);
    finishPublish();
    EXPECT_EQ(publishStatus().errorText, "No te queda espacio en Steam Cloud para publicar.");
}

TEST_F(WorkshopPublish, UtfEightCutsKeepWholeCharacters) {
    struct Case {
        std::string text;
        size_t limit;
        std::string cut;
    };
    // The limit counts bytes. "ab" plus a two-byte letter is 4 bytes, so a limit of 3 falls inside
    // the letter and leaves "ab". A three-byte character after "a" fits exactly at 4, and a
    // four-byte one at limit 2 leaves an empty string.
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"ab\xC3\xA9", 3, "ab"},
        {"a\xE2\x82\xAC", 3, "a"},
        {"a\xE2\x82\xAC", 4, "a\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80x", 2, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cutUtf8(c.text, c.limit), c.cut) << c.text << " " << c.limit;
}

TEST_F(WorkshopPublish, ThePreviewCropAndPicture) {
    struct Case {
        int w, h;
        PreviewCrop crop;
    };
    // The crop is the largest centred 16:9 area, rounded down. For 1000 x 1000 the height is 1000
    // * 9 / 16 = 562, and (1000 - 562) / 2 = 219 rows stay below. For 100 x 40 the width is 40 *
    // 16 / 9 = 71, and the 29 spare columns leave 14 at the left.
    const Case cases[] = {
        {1600, 900, {1600, 900, 0, 0}},
        {1000, 1000, {1000, 562, 0, 219}},
        {100, 40, {71, 40, 14, 0}},
    };
    for (const Case& c : cases) {
        const PreviewCrop got = workshopPreviewCrop(c.w, c.h);
        EXPECT_EQ(got.width, c.crop.width) << c.w << "x" << c.h;
        EXPECT_EQ(got.height, c.crop.height) << c.w << "x" << c.h;
        EXPECT_EQ(got.left, c.crop.left) << c.w << "x" << c.h;
        EXPECT_EQ(got.bottom, c.crop.bottom) << c.w << "x" << c.h;
    }
    // A 1000 x 1000 frame, bottom row first: red below the crop, green inside, blue above.
    std::vector<uint8_t> frame(1000u * 1000u * 4u, 0);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) {
            uint8_t* p = &frame[(size_t(y) * 1000 + size_t(x)) * 4];
            // Picks the one channel to fill: red below row 219, blue from row 781 up, green
            // between. A crop that is off by more than a few rows brings red or blue into the
            // picture.
            p[y < 219 ? 0 : y >= 219 + 562 ? 2 : 1] = 255;
        }
    const std::string path = folder.file("maps/.workshop/preview.jpg");
    ASSERT_TRUE(makeWorkshopPreview(path, frame, 1000, 1000));
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    // Top, middle and bottom rows of the middle column. JPEG is lossy, so the colours are checked
    // against loose bounds instead of exact values.
    for (int row : {0, 180, 359}) {
        const stbi_uc* px = pixels + (size_t(row) * 640 + 320) * 3;
        EXPECT_LT(px[0], 40) << row;
        EXPECT_GT(px[1], 200) << row;
        EXPECT_LT(px[2], 40) << row;
    }
    stbi_image_free(pixels);
    // Written through a temporary file: the folder holds the picture alone.
    ASSERT_TRUE(makeWorkshopPreview(path, frame, 1000, 1000));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("maps/.workshop"))) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);

    // Removed first, so the last check proves that none of the refused calls wrote a picture.
    std::filesystem::remove(path);
    // One byte short of the 100 * 40 * 4 = 16000 that the frame needs.
    std::vector<uint8_t> shortFrame(100u * 40u * 4u - 1u);
    EXPECT_FALSE(makeWorkshopPreview(path, shortFrame, 100, 40));
    EXPECT_FALSE(makeWorkshopPreview(path, frame, 0, 10));
    EXPECT_FALSE(makeWorkshopPreview(path, frame, 10, -1));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WorkshopPublish, TheBoxPublishesAfterASaveAndSwitchesToUpdate) {
    MapDoc empty;
    EXPECT_STREQ(workshopPublishBlocker(empty), "El mapa está vacío.");
    WorkshopBoxForm form;
    // An empty map is turned down before any publish begins, so the status stays inactive.
    EXPECT_FALSE(publishMapFromBox(empty, form, saveInMaps));
    EXPECT_FALSE(publishStatus().active);

    MapDoc doc = wallMap("Fuerte");
    // The stored id counts only when the stored owner is the current user. With another owner the
    // button offers a first publish, and the item gets a new id.
    doc.workshopItem = 99;
    doc.workshopOwner = steam::steamId() + 7;  // someone else's ids
    EXPECT_EQ(workshopPublishBlocker(doc), nullptr);
    EXPECT_STREQ(workshopPublishLabel(doc), "PUBLICAR");

    // A failed save publishes nothing and keeps the note for the next try.
    form.changeNote = "nota";
    EXPECT_FALSE(publishMapFromBox(doc, form, [](MapDoc&) { return false; }));
    EXPECT_EQ(form.errorText, "No se pudo guardar el mapa");
    EXPECT_EQ(form.changeNote, "nota");
    EXPECT_FALSE(publishStatus().active);
    form.changeNote.clear();

    // A true result means the publish has started, not that it succeeded. The ids reach the
    // document while finishPublish pumps.
    ASSERT_TRUE(publishMapFromBox(doc, form, saveInMaps));
    EXPECT_TRUE(form.errorText.empty());
    finishPublish();
    ASSERT_TRUE(publishStatus().succeeded) << publishStatus().errorText;
    const uint64_t id = publishStatus().itemId;
    EXPECT_NE(id, 99u) << "another user's item is published as a new one";
    EXPECT_EQ(doc.workshopItem, id);
    EXPECT_EQ(doc.workshopOwner, steam::steamId());
    EXPECT_STREQ(workshopPublishLabel(doc), "ACTUALIZAR");
    const std::string file = readText(doc.path);
    // The file is read again after the publish because the ids did not exist when the box saved
    // it. They are added afterwards as a line holding the item and its owner.
    EXPECT_NE(file.find("workshop = " + std::to_string(id) + " " + std::to_string(steam::steamId())),
              std::string::npos) << file;

    // The second publish updates the same item.
    form.changeNote = "mas paredes";
    ASSERT_TRUE(publishMapFromBox(doc, form, saveInMaps));
    // The note is cleared as soon as the publish starts, whereas the failed save above left it in
    // place.
    EXPECT_TRUE(form.changeNote.empty());
    EXPECT_EQ(publishStatus().itemId, id);
    finishPublish();
    EXPECT_TRUE(publishStatus().succeeded);
    EXPECT_EQ(publishStatus().itemId, id);

    steam::shutdown();
    EXPECT_STREQ(workshopPublishBlocker(doc), "El Workshop necesita Steam abierto y con conexión.");
}

TEST_F(WorkshopPublish, ADocumentDroppedBeforeTheItemExistsIsLeftAloneAndTheFileStillGetsTheIds) {
    // Held by pointer so the document can be destroyed in the middle of the publish; its path is
    // copied out first.
    auto doc = std::make_unique<MapDoc>(wallMap("Efimero"));
    WorkshopBoxForm form;
    ASSERT_TRUE(publishMapFromBox(*doc, form, saveInMaps));
    const std::string path = doc->path;
    doc.reset();  // the editor starts another map while the publish runs
    finishPublish();
    ASSERT_TRUE(publishStatus().succeeded) << publishStatus().errorText;
    MapDoc reread;
    // With the document gone, the ids can only be seen by loading the file again.
    ASSERT_TRUE(reread.load(path));
    EXPECT_EQ(reread.workshopItem, publishStatus().itemId);
    EXPECT_EQ(reread.workshopOwner, steam::steamId());
}

TEST_F(WorkshopPublish, AMapGoesFromTheEditorToTheStoreAndBackIntoTheMapList) {
    MapDoc doc = wallMap("Viaje");
    WorkshopBoxForm form;
    ASSERT_TRUE(publishMapFromBox(doc, form, saveInMaps));
    finishPublish();
    ASSERT_TRUE(publishStatus().succeeded);
    const uint64_t id = publishStatus().itemId;
    std::filesystem::remove(doc.path);  // only the Workshop copy is left

    browseWorkshop(Newest, "");
    // Bounded like the publish loop: a query that never answers leaves the size check below to
    // fail.
    for (int i = 0; i < 10 && workshopQueryPending(); ++i) pump();
    ASSERT_EQ(workshopResults().size(), 1u);
    const WorkshopItem found = workshopResults()[0];
    EXPECT_EQ(found.id, id);
    EXPECT_EQ(found.title, "Viaje");
    EXPECT_EQ(found.author, steam::personaName());
    setWorkshopSubscribed(found, true);
    // Subscribing only starts the download; the map list is read once the item reports itself
    // installed.
    for (int i = 0; i < 10 && !workshopItemStatus(id).installed; ++i) pump();

    const std::vector<MapListEntry> list = listMaps();
    // The original file was removed, so the entry is found by its workshop flag and not by a path
    // in the maps folder.
    const auto entry = std::find_if(list.begin(), list.end(), [](const MapListEntry& e) { return e.workshop; });
    ASSERT_NE(entry, list.end());
    EXPECT_EQ(entry->name, "Viaje");
    EXPECT_FALSE(entry->example);
    MapDoc loaded;
    ASSERT_TRUE(loaded.load(entry->path));
    ASSERT_EQ(loaded.elements.size(), 2u);
    // Compared exactly, which works because 0 and 6 survive being written as text and read back
    // without rounding.
    EXPECT_EQ(loaded.elements[1].b, glm::vec3(0.0f, 0.0f, 6.0f));
}
