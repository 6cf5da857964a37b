// The test host loads the probe the way the registry does, hands it the
// recording table (abi 4, size 272) and makes the scripted export calls.
#include "app/pluginhost/tests/plugin_fixture.h"

#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

using TestHost = PluginHostTest;

// Runs bin\plugin_host.exe and returns its standard output; with input, that
// text is its standard input (then closed).
std::string RunHost(const std::wstring& args, const std::string* input = nullptr) {
  std::wstring exe = TestExeDir() + L"\\..\\..\\bin\\plugin_host.exe";
  // The child can use the pipe ends only if they are inheritable, and this makes both ends so; the
  // end kept here is taken out again after each CreatePipe.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) return "no pipe";
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  // Output and errors share one pipe, so the returned text holds both.
  si.hStdOutput = write;
  si.hStdError = write;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE inRead = nullptr, inWrite = nullptr;
  if (input) {
    if (!CreatePipe(&inRead, &inWrite, &sa, 0)) return "no pipe";
    // If the child inherited this write end, its own copy would keep the pipe open and it would
    // never see the end of its input.
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    si.hStdInput = inRead;
  }
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + exe + L"\" " + args;
  // CreateProcessW may write into the command line, so it is given the string's own buffer and not
  // a constant.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(read);
    CloseHandle(write);
    if (input) {
      CloseHandle(inRead);
      CloseHandle(inWrite);
    }
    return "not started";
  }
  // The child has its own copy by now. With this one left open, ReadFile below would wait forever
  // after the child has exited.
  CloseHandle(write);
  if (input) {
    // Only the child reads from this end, so the parent gives up its copy.
    CloseHandle(inRead);
    DWORD wrote = 0;
    WriteFile(inWrite, input->data(), static_cast<DWORD>(input->size()), &wrote, nullptr);
    CloseHandle(inWrite);  // the end of the commands quits the loop
  }
  std::string out;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(read, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
  // The output has ended by this point, so the wait covers just the last of the exit and gives up
  // after 30 seconds.
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(read);
  return out;
}

TEST_F(TestHost, LoadsTheProbeAndMakesTheScriptedCalls) {
  AddFolder(L"probe", Manifest("probe", "probe.dll").c_str());
  ASSERT_TRUE(CopyFileW((TestExeDir() + L"\\probes\\hostprobe.dll").c_str(),
                        (plugins_ + L"\\probe\\probe.dll").c_str(), FALSE));
  // The probe answers every message with "pong", which is where the 4 in the expected "-> 4" comes
  // from.
  WriteBytes(plugins_ + L"\\probe\\script.json", "{\"messageReply\":\"pong\"}");
  WriteBytes(dir_ + L"\\host.json",
             "{\"calls\":[{\"export\":\"OnCommand\",\"command\":\"c1\",\"ids\":[7,8],\"kind\":1},"
             "{\"export\":\"OnPluginMessage\",\"from\":\"other\",\"payload\":\"ping\",\"reply\":64}]}");
  // The arguments are the root folder that holds the plug-ins, the plug-in's id and the file with
  // the scripted calls.
  std::string out = RunHost(L"\"" + dir_ + L"\" probe \"" + dir_ + L"\\host.json\"");
  EXPECT_NE(out.find("marker plugin-load:probe"), std::string::npos) << out;
  // The expected text spans several lines, so it also proves their order and that nothing is
  // printed between them.
  EXPECT_NE(out.find("loaded\ncall OnCommand\ncall OnPluginMessage -> 4 \"pong\"\nmarker plugin-shutdown"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("done"), std::string::npos) << out;
  // The host's output shows what was called, while the probe's log shows what arrived, such as the
  // 4 bytes of "ping" and the reply size of 64.
  std::string calls = ReadBytes(plugins_ + L"\\probe\\calls.log");
  EXPECT_NE(calls.find("Init magic=5A455047 index=0 abi=4 size=272 -> 0"), std::string::npos) << calls;
  EXPECT_NE(calls.find("OnCommand magic=5A455047 index=0 command=\"c1\" token=0 ids=[7,8] kind=1"), std::string::npos)
      << calls;
  EXPECT_NE(calls.find("OnPluginMessage magic=5A455047 index=0 from=\"other\" bytes=4 replySize=64 -> 4"),
            std::string::npos)
      << calls;
  EXPECT_NE(calls.find("OnHostGone"), std::string::npos);
}

// The probe's scripted actions against the recording table: slots and
// extension functions with their arguments, on the calling thread and on one
// of the probe's own, and what the buffers hold afterwards.
TEST_F(TestHost, TheProbesScriptedActionsCallSlotsAndExtensionFunctions) {
  // Each case is checked from both sides, and an empty line means that side is not checked. Slot
  // 40 would end at byte 16 + 8 * 40 = 336, past the 272 of the table, so the probe reports it
  // absent and the host sees no call.
  struct Case {
    const char* command;
    const char* action;     // the probe's script entry
    const char* hostLine;   // what the recording table saw ("" none)
    const char* probeLine;  // the probe's calls.log line
  } cases[] = {
      {"stat", R"({"slot":0,"args":["C:/x",{"buf":64},64]})", "slot StatJson \"C:/x\" 64",
       R"(Action stat slot=0 thread=ui -> 7 out=["{\"a\":1}"])"},
      {"statOwn", R"({"slot":0,"args":["C:/y",{"buf":4},4],"thread":"own"})", "slot StatJson \"C:/y\" 4",
       R"(Action statOwn slot=0 thread=own -> 4 out=["{\"a\""])"},
      {"size", R"({"slot":0,"args":["p",{"buf":0},0]})", "slot StatJson \"p\" 0",
       "Action size slot=0 thread=ui -> 7 out=[\"\"]"},
      {"run", R"({"slot":7,"args":["cmd.exe","[\"/c\"]",null,-1,{"buf":8},8]})",
       "slot RunProcess \"cmd.exe\" \"[\\\"/c\\\"]\" null -1 8", "Action run slot=7 thread=ui -> -4 out=[\"\"]"},
      {"toast", R"({"slot":14,"args":[5,"hi",2]})", "slot ShowToast 5 \"hi\" 2",
       "Action toast slot=14 thread=ui -> 0 out=[]"},
      {"surface", R"({"slot":26,"args":[0,{"out":0},{"out":0},{"out":0},{"out":0}]})", "slot PanelGetSurface 0",
       "Action surface slot=26 thread=ui -> 0 out=[0,0,0,1065353216]"},
      {"log", R"({"slot":23,"args":[2,"line"],"thread":"own"})", "slot Log 2 \"line\"", ""},
      {"nothere", R"({"slot":40})", "", "Action nothere slot=40 absent"},
      {"ext", R"({"ext":"config.get","args":[{"buf":16},16],"thread":"own"})", "ext config.get 16",
       "Action ext ext=config.get thread=own -> 9 out=[\"\"]"},
      {"noext", R"({"ext":"Config.Get"})", "slot GetExtensionApi \"Config.Get\"", "Action noext ext=Config.Get null"},
  };
  // Each case feeds two files: its action goes under its command name in the probe's script, and a
  // matching OnCommand call goes into the host's list.
  std::string commands, calls;
  for (const Case& c : cases) {
    commands += std::string(commands.empty() ? "" : ",") + "\"" + c.command + "\":" + c.action;
    calls += std::string(calls.empty() ? "" : ",") + "{\"export\":\"OnCommand\",\"command\":\"" + c.command + "\"}";
  }
  AddFolder(L"probe", Manifest("probe", "probe.dll").c_str());
  ASSERT_TRUE(CopyFileW((TestExeDir() + L"\\probes\\hostprobe.dll").c_str(),
                        (plugins_ + L"\\probe\\probe.dll").c_str(), FALSE));
  WriteBytes(plugins_ + L"\\probe\\script.json", "{\"commands\":{" + commands + "}}");
  // The scripted text {"a":1} has 7 bytes. A buffer of 64 gets all of it, one of 4 gets {"a" and
  // the answer 4, and a size of 0 gets the answer 7 with nothing copied. A bare result, as for
  // config.get, is returned while the buffer stays empty.
  WriteBytes(dir_ + L"\\host.json",
             "{\"slots\":{\"StatJson\":{\"text\":\"{\\\"a\\\":1}\"},\"RunProcess\":{\"result\":-4}},"
             "\"extensions\":{\"config.get\":{\"result\":9}},\"calls\":[" + calls + "]}");
  std::string out = RunHost(L"\"" + dir_ + L"\" probe \"" + dir_ + L"\\host.json\"");
  std::string log = ReadBytes(plugins_ + L"\\probe\\calls.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The added line break makes the match run to the end of the line, so extra arguments at the
    // end would fail.
    if (*c.hostLine) {
      EXPECT_NE(out.find(std::string(c.hostLine) + "\n"), std::string::npos) << out;
    }
    if (*c.probeLine) {
      EXPECT_NE(log.find(std::string(c.probeLine) + "\n"), std::string::npos) << log;
    }
  }
  // The lookup comes before the call.
  EXPECT_LT(out.find("slot GetExtensionApi \"config.get\""), out.find("ext config.get")) << out;
  // "done" on a line of its own shows that the host got through all the calls and its shutdown.
  EXPECT_NE(out.find("\ndone\n"), std::string::npos) << out;
}

// Open requests, the companion-window functions (a token handed out, a move,
// a 64-bit result) and every slot answering -2 while the plug-in is disabled,
// the commands coming one a line in loop mode.
TEST_F(TestHost, OpenRequestsWindowFunctionsAndSlotsOfADisabledPlugin) {
  AddFolder(L"probe", Manifest("probe", "probe.dll").c_str());
  ASSERT_TRUE(CopyFileW((TestExeDir() + L"\\probes\\hostprobe.dll").c_str(),
                        (plugins_ + L"\\probe\\probe.dll").c_str(), FALSE));
  WriteBytes(plugins_ + L"\\probe\\script.json",
             R"({"open":3,"commands":{)"
             R"("ensure":{"ext":"window.ensure","args":[5,"companion",{"out":0}]},)"
             R"("move":{"ext":"window.move","args":[5,10,-20,300,200]},)"
             R"("result":{"ext":"window.result","args":[5],"ret":"u64"},)"
             R"("theme":{"slot":16,"args":[{"buf":8},8]},)"
             R"("themeOff":{"slot":16,"args":[{"buf":8},8]},)"
             R"("ensureOff":{"ext":"window.ensure","args":[5,"companion",{"out":0}]},)"
             R"("themeOn":{"slot":16,"args":[{"buf":8},8]}}})");
  // With "loop" set, the calls are not listed here but read from standard input, and the end of
  // that input ends the run.
  WriteBytes(dir_ + L"\\host.json",
             R"({"slots":{"ThemeJson":{"text":"{}"}},"extensions":{"window.ensure":{"found":9},)"
             R"("window.move":{"result":0},"window.result":{"result":1234567890123}},"loop":true})");
  std::string commands;
  // A leading '-' marks an instruction to the host itself: "-disable" becomes {"host":"disable"},
  // while a plain name becomes an OnCommand call.
  for (const char* c : {"ensure", "move", "result", "theme", "-disable", "themeOff", "ensureOff", "-enable", "themeOn"})
    commands += *c == '-' ? std::string("{\"host\":\"") + (c + 1) + "\"}\n"
                          : std::string("{\"export\":\"OnCommand\",\"command\":\"") + c + "\"}\n";
  // The open request is put in front, which makes ten lines with the nine above, and "ok 10" below
  // is the answer to the last. The path is escaped twice, because the request is JSON text inside
  // a JSON string.
  commands = "{\"export\":\"OnOpenRequest\",\"token\":7,\"request\":\"{\\\"路径\\\":\\\"C:\\\\\\\\a\\\"}\"}\n" + commands;
  std::string out = RunHost(L"\"" + dir_ + L"\" probe \"" + dir_ + L"\\host.json\"", &commands);
  std::string log = ReadBytes(plugins_ + L"\\probe\\calls.log");
  for (const char* line : {"call OnOpenRequest -> 3\n", "ext window.ensure 5 \"companion\"\n",
                           "ext window.move 5 10 -20 300 200\n", "ext window.result 5\n", "host disable\n",
                           "host enable\n", "ok 10\n", "\ndone\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  // While the plug-in is disabled, both a slot and an extension function answer -2 and leave their
  // outputs untouched: empty text, and 0 where 9 was handed out before. The 64-bit result is
  // larger than 32 bits can hold, so a shortened value would show.
  for (const char* line : {R"(OnOpenRequest magic=5A455047 index=0 token=7 request="{"路径":"C:\\a"}" -> 3)",
                           "Action ensure ext=window.ensure thread=ui -> 0 out=[9]",
                           "Action move ext=window.move thread=ui -> 0 out=[]",
                           "Action result ext=window.result thread=ui -> 1234567890123 out=[]",
                           R"(Action theme slot=16 thread=ui -> 2 out=["{}"])",
                           R"(Action themeOff slot=16 thread=ui -> -2 out=[""])",
                           "Action ensureOff ext=window.ensure thread=ui -> -2 out=[0]",
                           R"(Action themeOn slot=16 thread=ui -> 2 out=["{}"])"})
    EXPECT_NE(log.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << log;
}

TEST_F(TestHost, AScriptedCrashEndsTheHostProcessInTheCommand) {
  // A crash on the probe's own thread has to end the process just like one on the calling thread,
  // so both run the same checks.
  for (const char* thread : {"ui", "own"}) {
    SCOPED_TRACE(thread);
    AddFolder(L"probe", Manifest("probe", "probe.dll").c_str());
    // FALSE lets the copy overwrite the DLL left by the first round.
    ASSERT_TRUE(CopyFileW((TestExeDir() + L"\\probes\\hostprobe.dll").c_str(),
                          (plugins_ + L"\\probe\\probe.dll").c_str(), FALSE));
    // The log of the first round would otherwise satisfy the check for the OnCommand line in the
    // second.
    DeleteFileW((plugins_ + L"\\probe\\calls.log").c_str());
    WriteBytes(plugins_ + L"\\probe\\script.json",
               std::string("{\"commands\":{\"boom\":{\"crash\":true,\"thread\":\"") + thread + "\"}}}");
    WriteBytes(dir_ + L"\\host.json", "{\"calls\":[{\"export\":\"OnCommand\",\"command\":\"boom\"}]}");
    std::string out = RunHost(L"\"" + dir_ + L"\" probe \"" + dir_ + L"\\host.json\"");
    EXPECT_NE(out.find("loaded\n"), std::string::npos) << out;
    // "loaded" proves that the host got as far as the call. Its own line for the call is missing
    // because the call never returned.
    EXPECT_EQ(out.find("call OnCommand"), std::string::npos) << out;
    EXPECT_EQ(out.find("\ndone\n"), std::string::npos) << out;
    std::string log = ReadBytes(plugins_ + L"\\probe\\calls.log");
    // The probe logs the command on entry and the action only after it has run, so the log stops
    // between the two.
    EXPECT_NE(log.find("OnCommand magic=5A455047 index=0 command=\"boom\""), std::string::npos) << log;
    EXPECT_EQ(log.find("Action"), std::string::npos) << log;
  }
}

TEST_F(TestHost, ReportsALoadError) {
  AddFolder(L"probe", Manifest("probe", "missing.dll").c_str());
  // No script file is passed: the load fails on the missing DLL, so there would be nothing to
  // call.
  std::string out = RunHost(L"\"" + dir_ + L"\" probe");
  EXPECT_NE(out.find("load-error 找不到 DLL 文件"), std::string::npos) << out;
}

}  // namespace
