// The media player over the scripted engine: the callback object, loading
// and its 15 s limit, resume positions, play and pause across two windows,
// volume and mute, suspension and resumption, seeking, frames into a reused
// bitmap with the premultiplied switch and the retry limit, the timer and
// repaint rules, hostile input, and the real engine failing cleanly under Wine.
#include <wincodec.h>
#include <windows.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "app/preview/testing/media_backend_fake.h"
#include "app/preview/media/player.h"
#include "app/preview/tests/preview_fixture.h"

namespace {

// The pinned clock, in milliseconds. The player reads it through Now, so time passes only where a
// test moves it, and the limits can be checked to the millisecond.
uint64_t g_now = 0;
uint64_t Now() { return g_now; }

// Runs the player over a scripted engine instead of the system's. A test gives a file a script,
// opens it in a window and then moves clock and player by hand with Tick; the fake's log shows
// what reached the engine. w_ comes from the base fixture, and further windows are made with
// Second.
class MediaPlayer : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    // COM has to be up on this thread before the imaging factory can be created.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory_)), S_OK);
    ZemImagingFactory = factory_;
    g_now = 100000;
    ZemSetPreviewTicksForTests(Now);
    // From here on a load gets the fake engine, which looks up its script by path.
    ZemSetMediaBackendMakerForTests(ZemMediaBackendFakeNew);
    ZemMediaFakeClearScripts();
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // The process id in the name keeps test runs side by side out of each other's files.
    dir_ = std::wstring(tmp) + L"zem_media_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir_.c_str(), nullptr);
  }
  void TearDown() override {
    // The players go first, while the fake engine, the clock and the imaging factory they were
    // made with are still in place.
    for (ZemSearchWindow* w : windows_) ZemPreviewForget(w);
    ZemPreviewForget(w_);
    ZemMediaFakeClearScripts();
    ZemSetMediaBackendMakerForTests(nullptr);
    ZemSetPreviewTicksForTests(nullptr);
    // The shared pointer is cleared before the release, so that nothing can reach the factory
    // through it afterwards.
    ZemImagingFactory = nullptr;
    factory_->Release();
    // The files must go before the directory, since RemoveDirectoryW refuses one that is not
    // empty.
    for (const std::wstring& f : files_) DeleteFileW(f.c_str());
    RemoveDirectoryW(dir_.c_str());
    PreviewTest::TearDown();
  }
  // A file on disk with a script; video when width and height are given.
  std::wstring Media(const std::wstring& name, ZemMediaFakeScript script = {}) {
    const std::wstring path = dir_ + L"\\" + name;
    // The file is left empty: the player only needs it to exist, and what it "contains" is told by
    // the script.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
    files_.push_back(path);
    ZemMediaFakeSetScript(path, script);
    return path;
  }
  // 640 x 360 and 200 s unless told otherwise. Tests that want plain audio pass a size of 0 x 0.
  static ZemMediaFakeScript Video(int32_t w = 640, int32_t h = 360, double duration = 200) {
    ZemMediaFakeScript s;
    s.width = w, s.height = h, s.duration = duration;
    return s;
  }
  ZemMediaPlayer* Player(ZemSearchWindow* w = nullptr) { return ZemMediaPlayerOf(w ? w : w_); }
  // Ticks (40 ms apart) until the player is ready or failed.
  void Ready(ZemSearchWindow* w = nullptr) {
    w = w ? w : w_;
    // At most 20 ticks, 800 ms of pinned time, so a load that hangs ends the loop well before the
    // 15 s limit.
    for (int i = 0; i < 20 && Player(w)->loading; ++i) Tick(w);
  }
  void Tick(ZemSearchWindow* w = nullptr) {
    // The clock moves before the tick, so the player sees 40 ms gone by.
    g_now += 40;
    ZemMediaTick(w ? w : w_);
  }
  ZemSearchWindow* Second() {
    ZemSearchWindow* b = ZemSearchWindow::Create(false, 1);
    // Kept so that TearDown can forget the window's player even when the test stops early.
    windows_.push_back(b);
    return b;
  }
  IWICImagingFactory* factory_ = nullptr;
  std::wstring dir_;
  std::vector<std::wstring> files_;
  std::vector<ZemSearchWindow*> windows_;
};

TEST(MediaNotify, AnswersItsInterfacesAndCountsReferencesInterlocked) {
  auto* n = new ZemMediaNotify();
  // Starts as a non-null value, so the check below proves that a refused query clears it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(n->QueryInterface(IID_IStream, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(n->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  for (const IID& iid : {IID_IUnknown, kZemIidMediaEngineNotify}) {
    ASSERT_EQ(n->QueryInterface(iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<ZemMediaEngineNotifyInterface*>(n));
    // A successful query adds a reference. Releasing it must bring the count back to the one held
    // since new.
    EXPECT_EQ(n->Release(), 1u);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([n] {
      // The test's own reference keeps the object alive through all the pairs. With a plain
      // counter some of the 40,000 pairs could be lost between threads and the count would not
      // come back to 1.
      for (int i = 0; i < 10000; ++i) {
        n->AddRef();
        n->Release();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(n->RefCount(), 1);
  // Bits of the five events; the rest ignored.
  const std::pair<DWORD, int32_t> events[] = {{10, 1}, {8, 4}, {9, 8}, {19, 16}, {5, 32}, {1, 0}, {7, 0}, {21, 0}};
  for (const auto& [event, bit] : events) {
    EXPECT_EQ(n->EventNotify(event, 0, 0), S_OK);
    // Taking the flags also clears them; otherwise the bits of earlier events would still show in
    // the next row.
    EXPECT_EQ(n->TakeFlags(), bit) << event;
  }
  n->Release();
}

// Worker and test go in step, one round at a time: the worker raises two different events, then
// publishes the round, while the test keeps taking flags. Round 0 raises events 10 and 9 and so
// must yield 1 | 8 = 9, whether one take catches both or two share them.
TEST(MediaNotify, NoEventIsLostBetweenTicks) {
  auto* n = new ZemMediaNotify();
  const DWORD events[] = {10, 8, 9, 19, 5};
  const int32_t bits[] = {1, 4, 8, 16, 32};
  std::atomic<int> raised{0}, taken{0};
  std::thread worker([&] {
    for (int i = 0; i < 10000; ++i) {
      while (taken.load() != i) std::this_thread::yield();
      n->EventNotify(events[i % 5], 0, 0);
      n->EventNotify(events[(i + 2) % 5], 0, 0);
      // Published after both events, so once the test sees the new number their bits are set or
      // already taken.
      raised.store(i + 1);
    }
  });
  int lost = 0;
  for (int i = 0; i < 10000; ++i) {
    int32_t seen = 0;
    while (raised.load() != i + 1) seen |= n->TakeFlags();  // ticks meanwhile
    // One more take is needed: the events may have come between the last take in the loop and the
    // worker's store.
    seen |= n->TakeFlags();
    lost += seen != (bits[i % 5] | bits[(i + 2) % 5]);
    // Lets the worker into the next round. Without this its events could be counted in the current
    // one.
    taken.store(i + 1);
  }
  worker.join();
  EXPECT_EQ(lost, 0);
  n->Release();
}

TEST_F(MediaPlayer, LoadingBecomesReadyAndTheSameFileIsNotLoadedAgain) {
  const std::wstring path = Media(L"clip.mp4", Video());
  ZemMediaOpen(w_, 1, path);
  ZemMediaPlayer* p = Player();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->loading);
  EXPECT_TRUE(p->timerOn);
  // The load goes on in steps, one per tick: the size and duration are known first, while the
  // player still counts as loading.
  Tick();  // ready state 1: size and duration
  EXPECT_TRUE(p->loading);
  EXPECT_EQ(p->nativeWidth, 640);
  EXPECT_TRUE(p->hasVideo);
  EXPECT_DOUBLE_EQ(p->duration, 200);
  Tick();  // 2: ready, a frame wanted
  EXPECT_FALSE(p->loading);
  EXPECT_TRUE(p->frameWanted);
  // The id and the path both match the file already loaded, so the engine count stays at 1.
  ZemMediaOpen(w_, 1, path);
  EXPECT_EQ(ZemMediaFakeLog().engines, 1) << "the same file: nothing";
  ZemMediaOpen(w_, 1, path + L"x");
  EXPECT_TRUE(p->failed) << "the path changed: loaded, and missing";
  // A failed load is not remembered as loaded; opening the same id and path is a fresh try.
  ZemMediaOpen(w_, 1, path);
  EXPECT_FALSE(p->failed) << "after a failure the file is loaded again";
  EXPECT_TRUE(p->loading);
}

TEST_F(MediaPlayer, MetadataThatNeverComesFailsAfter15Seconds) {
  ZemMediaFakeScript s;
  // -1 means that the event does not come, neither the metadata nor the data.
  s.metadataTick = s.dataTick = -1;
  ZemMediaOpen(w_, 1, Media(L"silent.mp3", s));
  ZemMediaPlayer* p = Player();
  // The clock is set by hand here: Tick would add 40 ms and step over the edge. The limit is
  // exclusive, so 15,000 ms still counts as loading and 15,001 does not.
  g_now += 15000;
  ZemMediaTick(w_);
  EXPECT_TRUE(p->loading) << "at 15,000 ms still loading";
  g_now += 1;
  ZemMediaTick(w_);
  EXPECT_FALSE(p->loading);
  EXPECT_TRUE(p->failed);
}

TEST_F(MediaPlayer, AVideoOfNoSizeIsAudioAndHugeSizesAreCapped) {
  // A size of 0 x 0 leaves nothing to show, so the player treats the file as sound and asks for no
  // frame.
  ZemMediaOpen(w_, 1, Media(L"a.mp4", Video(0, 0)));
  Ready();
  EXPECT_FALSE(Player()->hasVideo);
  EXPECT_FALSE(Player()->frameWanted);
  // The size is fitted into 1280 x 720 with its shape kept and is not enlarged. 800 x 1000 is
  // limited by its height, a factor of 0.72, and becomes 576 x 720; 100000 x 1 would come to less
  // than one pixel in height and is held at 1.
  const struct {
    int32_t w, h, tw, th;
  } cases[] = {{1920, 1080, 1280, 720}, {2000, 500, 1280, 320}, {800, 1000, 576, 720},
               {100000, 1, 1280, 1},    {640, 360, 640, 360},   {1, 100000, 1, 720}};
  for (const auto& c : cases) {
    int32_t tw = 0, th = 0;
    ZemMediaTransferSize(c.w, c.h, &tw, &th);
    EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
  }
}

TEST_F(MediaPlayer, FramesGoIntoAReusedBitmap) {
  ZemMediaOpen(w_, 1, Media(L"v.mp4", Video(1920, 1080)));
  ZemMediaPlayer* p = Player();
  // Stands in for a paint, which is what tells the player how large a frame it should fetch.
  p->wantedWidth = 1280, p->wantedHeight = 720;
  Ready();
  Tick();
  ASSERT_FALSE(p->frameWanted);
  EXPECT_EQ(p->bitmapWidth, 1280);
  // Four bytes per pixel with no padding at the row ends.
  EXPECT_EQ(p->pixels.size(), 1280u * 720 * 4);
  IWICBitmap* first = p->frameBitmap;
  // Within 3 px the bitmap stays; beyond it is made again (while paused).
  p->wantedHeight = 717;
  Tick();
  EXPECT_EQ(p->frameBitmap, first);
  EXPECT_EQ(p->bitmapHeight, 720);
  // The distance is taken from the bitmap's 720 and not from the last wish: 716 is only 1 less
  // than 717, but 4 less than 720.
  p->wantedHeight = 716;
  Tick();
  EXPECT_EQ(p->bitmapHeight, 716);
  EXPECT_EQ(p->pixels.size(), 1280u * 716 * 4);
}

TEST_F(MediaPlayer, AFailedStraightTransferSwitchesToPremultipliedOnce) {
  ZemMediaFakeScript s = Video(320, 240);
  // The first transfer into a bitmap with straight alpha fails; the player then has to make its
  // bitmap in the premultiplied format.
  s.failFirstStraightTransfer = true;
  ZemMediaOpen(w_, 1, Media(L"v.mp4", s));
  ZemMediaPlayer* p = Player();
  p->wantedWidth = 320, p->wantedHeight = 240;
  Ready();
  Tick();
  EXPECT_TRUE(p->premultiplied);
  EXPECT_FALSE(p->frameWanted);
  EXPECT_EQ(ZemMediaFakeLog().transfers, 2) << "failed once, transferred once more";
  // Asks the bitmap itself for its format, as the flag alone would not show that it was made
  // again.
  WICPixelFormatGUID format{};
  p->frameBitmap->GetPixelFormat(&format);
  EXPECT_TRUE(IsEqualGUID(format, GUID_WICPixelFormat32bppPBGRA));
  // The corner holds the frame number (blue), the rest the clip's colour.
  EXPECT_EQ(p->pixels[8 * 4 + 0], 0xcc);
}

TEST_F(MediaPlayer, AWantedFrameThatNeverComesIsGivenUpAfter250Retries) {
  ZemMediaFakeScript s = Video(320, 240);
  s.noFrames = true;
  ZemMediaOpen(w_, 1, Media(L"v.mp4", s));
  ZemMediaPlayer* p = Player();
  p->wantedWidth = 320, p->wantedHeight = 240;
  Ready();  // the ready tick tries once
  // With the try in Ready this makes 250. The limit is passed by the next tick, which drops the
  // wish for a frame.
  for (int i = 0; i < 249; ++i) Tick();
  EXPECT_EQ(p->frameRetries, 250);
  EXPECT_TRUE(p->frameWanted);
  Tick();
  EXPECT_FALSE(p->frameWanted);
  // Giving up and stopping the timer are checked one tick apart: with no frame wanted and nothing
  // playing, this tick finds no more work.
  Tick();
  EXPECT_FALSE(p->timerOn) << "nothing left to change";
}

TEST_F(MediaPlayer, PlayPauseEndedAndTheTimer) {
  ZemMediaOpen(w_, 1, Media(L"song.mp3", Video(0, 0, 245)));
  ZemMediaPlayer* p = Player();
  Ready();
  Tick();
  g_now += 1000;
  Tick();
  EXPECT_FALSE(p->timerOn) << "paused, no bubble, no seek: stopped";
  // The number is kept to show that a tick without any change does not ask for a repaint.
  const int repaints = p->repaints;
  ZemMediaTick(w_);
  EXPECT_EQ(p->repaints, repaints) << "nothing changed: no repaint";
  ZemMediaTogglePlay(w_);
  EXPECT_TRUE(p->playing);
  EXPECT_TRUE(p->timerOn);
  // The event is only noted when it is raised; the player's state changes at the tick that takes
  // it.
  ZemMediaFakeRaise(kZemMediaEventEnded);
  Tick();
  EXPECT_TRUE(p->ended);
  EXPECT_FALSE(p->playing);
  // Playing on from the end would have nothing to play, so the position is first set back to 0.
  ZemMediaTogglePlay(w_);
  EXPECT_DOUBLE_EQ(ZemMediaFakeLog().lastSetTime, 0) << "playing at the end restarts from 0";
  EXPECT_FALSE(p->ended);
  ZemMediaFakeRaise(kZemMediaEventError);
  Tick();
  EXPECT_TRUE(p->failed);
  EXPECT_FALSE(p->playing);
}

TEST_F(MediaPlayer, OneWindowPlaysAtATime) {
  ZemSearchWindow* b = Second();
  ZemMediaOpen(b, 2, Media(L"b.mp4", Video()));
  // Without a wanted size the frame would stay wanted, and a player waiting for a frame is not
  // suspended.
  Player(b)->wantedWidth = 320, Player(b)->wantedHeight = 180;
  Ready(b);
  Tick(b);
  ZemMediaTogglePlay(b);
  g_now += 4000;
  Tick(b);
  // A value set by hand, so that the resume position below can be recognised.
  Player(b)->position = 42;
  ZemMediaOpen(w_, 1, Media(L"a.mp3", Video(0, 0)));
  Ready();
  // Starting A is what pauses B and takes its engine. B keeps its place and its picture.
  ZemMediaTogglePlay(w_);
  ZemMediaPlayer* pb = Player(b);
  EXPECT_FALSE(pb->playing);
  EXPECT_TRUE(pb->suspended);
  EXPECT_EQ(pb->engine, nullptr) << "its engine released";
  EXPECT_FALSE(pb->pixels.empty()) << "its last frame kept";
  EXPECT_DOUBLE_EQ(pb->resumePosition, 42);
  // B plays on from its place; A is paused and, idle, gives its engine back.
  ZemMediaTogglePlay(b);
  EXPECT_TRUE(pb->loading);
  Ready(b);
  EXPECT_TRUE(pb->playing);
  // The new engine starts at 0, so the saved place has to be set on it once it is ready.
  EXPECT_DOUBLE_EQ(ZemMediaFakeLog().lastSetTime, 42);
  EXPECT_FALSE(Player()->playing);
  EXPECT_TRUE(Player()->suspended);
}

TEST_F(MediaPlayer, APlayerStillLoadingAfterAResumeDoesNotStartBesideAnother) {
  ZemSearchWindow* b = Second();
  ZemMediaFakeScript slow = Video(0, 0);
  // B's data comes at tick 6, so it stays loading for a while after the resume.
  slow.dataTick = 6;
  ZemMediaOpen(b, 2, Media(L"b.mp3", Video(0, 0)));
  Ready(b);
  ZemMediaSuspend(b);
  ASSERT_TRUE(Player(b)->suspended);
  // Changed while B is suspended and has no engine; the one made by the resume picks up the slow
  // script.
  ZemMediaFakeSetScript(Player(b)->path, slow);
  ZemMediaTogglePlay(b);  // resumes, to play when ready
  ASSERT_TRUE(Player(b)->loading);
  ZemMediaOpen(w_, 1, Media(L"a.mp3", Video(0, 0)));
  Ready();
  // B still waits to play when ready. A's start must cancel that wish, since it cannot pause a
  // player that is not playing yet.
  ZemMediaTogglePlay(w_);
  EXPECT_FALSE(Player(b)->suspended) << "a loading player keeps its engine";
  Ready(b);
  EXPECT_FALSE(Player(b)->playing) << "it does not start beside the other";
  EXPECT_TRUE(Player()->playing);
}

TEST_F(MediaPlayer, ResumePositionsAndSeekingASuspendedPlayer) {
  // A place of 0.05 s is as good as the beginning and is not set on the new engine; -1 in the log
  // means that no time was set. 12.5 s is restored exactly.
  const struct {
    double resume;
    double set;  // -1: not applied
  } cases[] = {{0.05, -1}, {12.5, 12.5}};
  for (const auto& c : cases) {
    ZemMediaFakeClearScripts();
    const std::wstring path = Media(L"s.mp3", Video(0, 0));
    // A stop forgets the file. Without it, opening the same id and path again would do nothing in
    // the second round.
    ZemMediaStop(w_);
    ZemMediaOpen(w_, 1, path);
    Ready();
    Player()->position = c.resume;
    ZemMediaSuspend(w_);
    ZemMediaTogglePlay(w_);
    Ready();
    EXPECT_DOUBLE_EQ(ZemMediaFakeLog().lastSetTime, c.set) << c.resume;
    EXPECT_TRUE(Player()->playing);
  }
  // Pauses first, because a playing player would refuse the suspension.
  ZemMediaTogglePlay(w_);
  ZemMediaSuspend(w_);
  ASSERT_TRUE(Player()->suspended);
  // The seek is a fraction of the duration: 0.25 of 200 s is 50 s. With no engine to take it, the
  // place is kept through the reload and applied when ready, and the player stays paused as it
  // was.
  ZemMediaSeek(w_, 0.25);
  EXPECT_TRUE(Player()->loading) << "reloaded";
  Ready();
  EXPECT_DOUBLE_EQ(ZemMediaFakeLog().lastSetTime, 50);
  EXPECT_DOUBLE_EQ(Player()->position, 50);
  EXPECT_FALSE(Player()->playing);
}

TEST_F(MediaPlayer, SuspensionOnlyOfAnIdlePausedPlayer) {
  ZemMediaOpen(w_, 1, Media(L"v.mp4", Video()));
  ZemMediaPlayer* p = Player();
  // Each early suspension must leave the engine alone, for a different reason: loading, waiting
  // for a frame, playing. Only the last one finds the player idle.
  ZemMediaSuspend(w_);
  EXPECT_NE(p->engine, nullptr) << "loading";
  Ready();  // never painted: the frame stays wanted
  ASSERT_TRUE(p->frameWanted);
  ZemMediaSuspend(w_);
  EXPECT_NE(p->engine, nullptr) << "waiting for a frame";
  p->wantedWidth = 320, p->wantedHeight = 180;
  // With a size to fetch, this tick gets the frame, and that reason is gone.
  Tick();
  ASSERT_FALSE(p->frameWanted);
  ZemMediaTogglePlay(w_);
  ZemMediaSuspend(w_);
  EXPECT_NE(p->engine, nullptr) << "playing";
  ZemMediaTogglePlay(w_);
  ZemMediaSuspend(w_);
  EXPECT_EQ(p->engine, nullptr);
  EXPECT_TRUE(p->suspended);
  EXPECT_EQ(p->frameBitmap, nullptr);
  EXPECT_EQ(p->bitmapWidth, 320) << "the recorded size stays";
  EXPECT_FALSE(p->pixels.empty()) << "the last frame stays";
  EXPECT_FALSE(p->timerOn);
}

TEST_F(MediaPlayer, VolumeStepsAndMute) {
  ZemMediaOpen(w_, 1, Media(L"m.mp3", Video(0, 0)));
  ZemMediaPlayer* p = Player();
  // A step is 0.05 and the result is held between 0 and 1. Stepping up also ends a mute, as 0.5
  // muted becomes 0.55 heard; stepping down leaves it on.
  const struct {
    float volume;
    bool muted;
    int direction;
    float after;
    bool mutedAfter;
  } cases[] = {{1.0f, false, 1, 1.0f, false},  {0.05f, false, -1, 0, false}, {0.5f, true, 1, 0.55f, false},
               {0.05f, true, -1, 0, true},      {0.35f, false, 1, 0.4f, false}};
  for (const auto& c : cases) {
    w_->previewVolume = c.volume;
    w_->previewMute = c.muted;
    ZemMediaStepVolume(w_, c.direction);
    EXPECT_NEAR(w_->previewVolume, c.after, 1e-6) << c.volume;
    EXPECT_EQ(w_->previewMute, c.mutedAfter) << c.volume;
    EXPECT_NEAR(ZemMediaFakeLog().volume, c.after, 1e-6);
  }
  // One save per step, even for the one at full volume that changed nothing.
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 5);
  EXPECT_EQ(p->volumeDisplayUntil, g_now + 1200) << "the bubble for 1.2 s";
  ZemMediaToggleMute(w_);
  EXPECT_TRUE(w_->previewMute);
  EXPECT_TRUE(p->muted);
  EXPECT_TRUE(ZemMediaFakeLog().muted);
  // The bubble keeps the timer going until it ends.
  Ready();
  // Ready took two ticks, 80 ms, so this comes to 1180 ms and the bubble still shows. The next 200
  // ms carry it past 1200.
  g_now += 1100;
  ZemMediaTick(w_);
  EXPECT_TRUE(p->timerOn);
  g_now += 200;
  ZemMediaTick(w_);
  EXPECT_FALSE(p->timerOn);
}

TEST_F(MediaPlayer, ADurationThatIsNotFiniteIsNotReported) {
  ZemMediaOpen(w_, 1, Media(L"stream.mp3", Video(0, 0, std::numeric_limits<double>::infinity())));
  Ready();
  Tick();
  // An infinite duration is kept as 0, which stands for unknown. A fraction of it has no meaning,
  // so the seek below reaches no engine.
  EXPECT_EQ(Player()->duration, 0);
  ZemMediaSeek(w_, 0.5);
  EXPECT_DOUBLE_EQ(ZemMediaFakeLog().lastSetTime, -1) << "no seek";
}

TEST_F(MediaPlayer, HostileInputFailsOrIsIgnored) {
  // Vanished before the load, a path of 32,000 characters.
  ZemMediaOpen(w_, 1, dir_ + L"\\gone.mp4");
  EXPECT_TRUE(Player()->failed);
  ZemMediaOpen(w_, 2, L"C:\\" + std::wstring(32000, L'a') + L".mp4");
  EXPECT_TRUE(Player()->failed);
  EXPECT_FALSE(Player()->loading);
  // Events after a stop change nothing; the timer goes.
  ZemMediaOpen(w_, 3, Media(L"ok.mp4", Video()));
  ZemMediaStop(w_);
  // The event arrives after the stop, when no file is open, and must not start the player.
  ZemMediaFakeRaise(kZemMediaEventPlay);
  ZemMediaTick(w_);
  EXPECT_FALSE(Player()->playing);
  EXPECT_FALSE(Player()->timerOn);
  EXPECT_EQ(Player()->fileId, -1);
  // A window destroyed while its player loads frees the engine.
  ZemSearchWindow* b = Second();
  ZemMediaOpen(b, 4, Media(L"b.mp4", Video()));
  // Read before the window goes, as earlier loads in this test have raised the count already.
  const int shut = ZemMediaFakeLog().shutdowns;
  // TearDown forgets this window once more, so forgetting has to work for a window that has no
  // player left.
  ZemPreviewForget(b);
  EXPECT_EQ(ZemMediaFakeLog().shutdowns, shut + 1);
  // Engine creation failing.
  ZemMediaFakeScript broken;
  // The file exists this time, so the failure can only come from making the engine.
  broken.failStep = 2;
  ZemMediaOpen(w_, 5, Media(L"broken.mp4", broken));
  EXPECT_TRUE(Player()->failed);
}

TEST_F(MediaPlayer, OnlyThePaneIsRepaintedUnlessTheFullViewShows) {
  w_->layout.previewRect = ZemRectF{600.7f, 0, 1000.2f, 600};
  RECT r{};
  EXPECT_TRUE(ZemMediaInvalidRect(w_, &r));
  // The fractional edges are cut to whole pixels, 600.7 to 600 and 1000.2 to 1000.
  EXPECT_EQ(r.left, 600);
  EXPECT_EQ(r.right, 1000);
  ZemMediaSetFullView(w_, true);
  // False means that there is no smaller rectangle to repaint, as the full view is not bound to
  // the pane.
  EXPECT_FALSE(ZemMediaInvalidRect(w_, &r));
  ZemMediaStop(w_);
  EXPECT_FALSE(ZemMediaFullViewOn(w_)) << "a stop leaves the full view";
}

TEST_F(MediaPlayer, TheRealEngineFailsCleanlyUnderWine) {
  // Puts the system's media engine in place of the fake for this test; TearDown takes the maker
  // out again.
  ZemSetMediaBackendMakerForTests(ZemMediaBackendMfNew);
  const std::wstring path = Media(L"real.mp4");
  ZemMediaOpen(w_, 1, path);
  ZemMediaPlayer* p = Player();
  // Real time passes for the engine's own threads; the limit is the pinned clock's.
  int ticks = 0;
  // Up to 2 s of real time but only 4 s on the pinned clock, so a failure inside the loop comes
  // from the engine and not from the load limit.
  for (; ticks < 100 && !p->failed; ++ticks) {
    Sleep(20);
    g_now += 40;
    ZemMediaTick(w_);
  }
  const bool early = p->failed;
  // Jumps past the 15 s limit. If the engine has reported nothing so far, this tick must end the
  // load, so the test gets its answer either way.
  g_now += 15001;
  ZemMediaTick(w_);
  EXPECT_TRUE(p->failed);
  EXPECT_FALSE(p->loading);
  printf("media engine: step failed \"%s\"; failed %s after %d ticks\n", ZemMediaBackendMfLastFailure(),
         early ? "by the engine" : "at the load limit", ticks);
  ZemMediaStop(w_);
}

}  // namespace
