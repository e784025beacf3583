#!/usr/bin/env python3
"""localcloud's service descriptions as a standard SOAP client (zeep) reads them.

Starts localcloud on a free loopback port with the demo shop, loads every service's WSDL, finds each method of
the front desk's method table there with its parameters in order, and calls a configuration method with the
demo shop's credentials.
"""

import argparse
import json
import re
import select
import subprocess
import sys
import tempfile
import time

import requests
import zeep
from zeep.transports import Transport

APP = "pel"
ENTERPRISE_NO = "13800138000"
STORE_CODE = "8800001"


def front_desk_methods(path):
    """service -> [(method, [parameter names])] from CloudMethods.inc, in table order."""
    text = "\n".join(line for line in open(path, encoding="utf-8").read().splitlines()
                     if not line.lstrip().startswith("//"))
    macros = {name: body for name, body in re.findall(r"^#define (\w+) (.*)$", text, re.M)}
    methods = {}
    for call in re.findall(r"CLOUD_METHOD\(([^)]*)\)", text):
        tokens = [t.strip() for t in call.replace("\n", " ").split(",")]
        expanded = []
        for token in tokens[2:]:
            expanded += macros[token].split(",") if token in macros else [token]
        params = [t.strip().strip('"').lstrip("#") for t in expanded]
        methods.setdefault(tokens[0], []).append((tokens[1], params))
    return methods


def start_localcloud(program, store, demo):
    process = subprocess.Popen([program, "--port", "0", "--store", store, "--demo", demo],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 20
    output = b""
    while time.monotonic() < deadline and process.poll() is None:
        ready, _, _ = select.select([process.stdout], [], [], deadline - time.monotonic())
        if not ready:
            break
        output += process.stdout.read1(4096)
        match = re.search(rb"listening on (http://127\.0\.0\.1:\d+/)", output)
        if match:
            return process, match.group(1).decode()
    process.kill()
    sys.exit("localcloud did not start: " + output.decode(errors="replace"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--localcloud", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--methods", required=True)
    args = parser.parse_args()

    methods = front_desk_methods(args.methods)
    if not methods:
        sys.exit("no methods read from " + args.methods)
    demo = json.load(open(args.demo, encoding="utf-8"))
    session = requests.Session()
    session.trust_env = False  # loopback only, whatever proxy the environment names

    failures = []
    with tempfile.TemporaryDirectory() as store:
        process, base = start_localcloud(args.localcloud, store, args.demo)
        try:
            clients = {}
            for service, operations in methods.items():
                url = base + "VelmoraPlatform/services/" + service + "?wsdl"
                try:
                    client = zeep.Client(url, transport=Transport(session=session))
                    port = client.wsdl.services[service + "Service"].ports[service]
                except Exception as error:  # any refusal of the document is the finding
                    failures.append(f"{service}: WSDL not loaded: {error!r}")
                    continue
                clients[service] = client
                for name, params in operations:
                    try:
                        operation = port.binding.get(name)
                    except Exception as error:
                        failures.append(f"{service}.{name}: not in the binding: {error!r}")
                        continue
                    got = [part for part, _ in operation.input.body.type.elements]
                    if operation.style != "rpc" or got != params:
                        failures.append(f"{service}.{name}: style {operation.style}, parameters {got}, "
                                        f"expected rpc with {params}")

            if "configzzService" in clients:
                reply = clients["configzzService"].service.zzflConfig(
                    astrName=APP, astrPwd=APP, astrEnterpriseNo=ENTERPRISE_NO, astrstoreCode=STORE_CODE)
                answer = json.loads(reply)
                if answer.get("result") != "0" or answer.get("data") != demo["config"]["zzflConfig"]:
                    failures.append(f"zzflConfig answered {reply}")
        finally:
            process.kill()
            process.wait(timeout=10)

    for failure in failures:
        print("FAILED:", failure)
    checked = sum(len(operations) for operations in methods.values())
    print(f"{len(methods)} services, {checked} methods checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
