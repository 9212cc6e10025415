// A running platform client over a scratch folder that is also the working
// folder (the maps folder and the publish staging live under it).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/app_test_support.h"
#include "steam/Steam.h"
#include "steam/Workshop.h"
#include "steam/WorkshopStore.h"

class PlatformFolder : public ::testing::Test {
protected:
    void SetUp() override {
        steam::shutdown();
        forgetWorkshopState();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        steam::setRoot(folder.file("platform"));
        ASSERT_TRUE(steam::init());
    }
    void TearDown() override {
        steam::shutdown();
        forgetWorkshopState();
        steam::setRoot("platform");
        std::filesystem::current_path(previous_);
    }
    // One frame of the main loop: the client's pump, then the Workshop's.
    static void pump(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            steam::runCallbacks();
            pumpWorkshop();
        }
    }
    // Subscribes to the item and lets ten frames pass: long enough for its
    // download to end, well or not. Its status then.
    static WorkshopItemStatus subscribeAndSettle(uint64_t id) {
        WorkshopItem item;
        item.id = id;
        setWorkshopSubscribed(item, true);
        WorkshopItemStatus st = workshopItemStatus(id);
        for (int i = 0; i < 10; ++i) {
            pump();
            st = workshopItemStatus(id);
        }
        return st;
    }
    // A public map item owned by another user, with a map file in its content.
    static uint64_t addMapItem(const std::string& title, uint32_t votesUp = 0, const std::string& mapText = "") {
        steam::StoreItem item;
        item.title = title;
        item.owner = steam::steamId() + 1000;
        item.tags = "Maps";
        item.votesUp = votesUp;
        item.timeCreated = item.timeUpdated = 1700000000;
        const uint64_t id = steam::addStoreItem(item, "");
        if (!mapText.empty()) {
            std::filesystem::create_directories(steam::itemFolder(id) + "/content");
            writeText(steam::itemFolder(id) + "/content/mapa.txt", mapText);
        }
        return id;
    }

    ScratchFolder folder;

private:
    std::filesystem::path previous_;
};
