/*
 * Serves packed assets in two ways: whole files copied into memory, or a descriptor with a start
 * and length for players that stream. Both borrow the caller's AAssetManager, which must outlive
 * the reader. Each call opens its own AAsset and closes it before returning.
 */
#include "AndroidAssets.h"

#include <vector>

namespace eng::android {

namespace {

class AssetReader final : public ResourceReader {
public:
    explicit AssetReader(AAssetManager* manager) : _manager(manager) {}

    bool isFile(const std::string& relativePath) const override {
        // AAssetManager_open finds files only, never folders.
        AAsset* asset = AAssetManager_open(_manager, relativePath.c_str(), AASSET_MODE_UNKNOWN);
        if (!asset) {
            return false;
        }
        AAsset_close(asset);
        return true;
    }

    bool read(const std::string& relativePath, std::vector<uint8_t>& out) const override {
        out.clear();
        AAsset* asset = AAssetManager_open(_manager, relativePath.c_str(), AASSET_MODE_STREAMING);
        if (!asset) {
            return false;
        }
        const off64_t length = AAsset_getLength64(asset);
        bool ok = length >= 0;
        if (ok) {
            out.resize(static_cast<size_t>(length));
            size_t got = 0;
            // One AAsset_read may deliver less than asked, so the loop continues from `got`: if 10
            // bytes arrive as 6 and then 4, the second call writes at offset 6. A zero before the
            // end counts as failure, while an empty asset skips the loop and succeeds.
            while (got < out.size()) {
                int n = AAsset_read(asset, out.data() + got, out.size() - got);
                if (n <= 0) {
                    ok = false;
                    break;
                }
                got += static_cast<size_t>(n);
            }
        }
        AAsset_close(asset);
        if (!ok) {
            out.clear();
        }
        return ok;
    }

private:
    AAssetManager* _manager;
};

}  // namespace

std::shared_ptr<ResourceReader> createAssetReader(AAssetManager* manager) {
    return std::make_shared<AssetReader>(manager);
}

AssetFd openAssetFd(AAssetManager* manager, const std::string& relativePath) {
    AssetFd result;
    AAsset* asset = AAssetManager_open(manager, relativePath.c_str(), AASSET_MODE_UNKNOWN);
    if (!asset) {
        return result;
    }
    off64_t start = 0;
    off64_t length = 0;
    // The descriptor is on the package file, so the asset is only `length` bytes from `start`. The
    // caller must close it.
    result.fd = AAsset_openFileDescriptor64(asset, &start, &length);
    result.start = start;
    result.length = length;
    AAsset_close(asset);  // the descriptor stays open on its own
    return result;
}

}  // namespace eng::android
