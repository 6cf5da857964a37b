"""agentpipe.exe against the real program: run by agentgate's end-to-end
runner (plugins/agentgate/tests/e2e/run.sh), which starts tolvar.exe with the
plug-in and gives its port, token and folder."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agentpipe_cases  # noqa: E402

agentpipe_cases.case_real_server()
print("ok real_server")
