/*
 * Maps the record's fields to and from a reply dictionary through one key table, so reading and
 * writing use the same names.
 */
#include "core/PlayVideoList.h"

#include "core/VideoDataStore.h"

namespace {

const VideoDataStore::KeyMap kKeys = {
    {"listId", "playlistId"}, {"listTitle", "title"}, {"videoCount", "videoNum"}, {"imageUrl", "headImg"}};

}  // namespace

void PlayVideoList::setDataForDict(const base::Value& dict) { VideoDataStore::setFieldsFromDict(*this, kKeys, dict); }

base::Value PlayVideoList::playListInfoDict() const { return VideoDataStore::dictFromFields(*this, kKeys); }
