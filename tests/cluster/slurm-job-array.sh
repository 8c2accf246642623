#!/usr/bin/env bash
# The batch runner past one machine, on a real scheduler: a job array of four workers, each taking its share of
# one folder of 200 interchange files with -shard=K/4 and the prepared map store left as it is (-maps=readonly),
# writes exactly what one call on the whole folder writes. Slurm runs on this machine only, set up by this test in
# a folder of its own: its own munge key, socket and daemon, its own slurm.conf (controller and node on
# 127.0.0.1, free ports, state, spool, logs and pid files in the folder), started here and stopped at the end.
# Nothing of the machine's configuration is read or changed; the commands find the test's slurm.conf through
# SLURM_CONF.
#
#   tests/cluster/slurm-job-array.sh HOST_BUILD
#
# Runs as root (the daemons run as root in the test's folder). Installs Debian's slurm-wlm and munge when they
# are missing; when they cannot be installed, the test says so and is skipped. The folder is made under $TMPDIR
# and removed at the end.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
host_build=$(cd "$1" && pwd)
batch="$host_build/batch/ParvolinBatch"
provision="$host_build/storage/ParvolinProvision"
[ "$(id -u)" -eq 0 ] || { echo "slurm-job-array.sh runs as root (munged and slurmd)"; exit 2; }
[ -x "$batch" ] && [ -x "$provision" ] || { echo "build ParvolinBatch and ParvolinProvision first ($host_build)"; exit 2; }

if ! command -v slurmctld >/dev/null || ! command -v slurmd >/dev/null || ! command -v munged >/dev/null; then
    echo "== Installing slurm-wlm and munge"
    if ! DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends slurm-wlm munge >/dev/null 2>&1; then
        echo "skipped: the packages slurm-wlm and munge cannot be installed"
        exit 0
    fi
fi

source "$source_dir/tests/support/checks.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/parvolin-slurm.XXXXXX")
chmod 755 "$work"
stop() {
    # Each daemon by the process id it wrote, the controller first so that it schedules nothing more.
    for daemon in slurmctld slurmd munged; do
        if [ -s "$work/$daemon.pid" ]; then
            pid=$(cat "$work/$daemon.pid")
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null || true
        fi
    done
    [ -n "${PARVOLIN_KEEP_CLUSTER:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap stop EXIT

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

echo "== munge with a key of its own"
mkdir -m 700 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
munged --force --key-file="$work/munge/munge.key" --socket="$work/munge/munge.socket" \
    --pid-file="$work/munged.pid" --log-file="$work/munge/munged.log" --seed-file="$work/munge/munged.seed"
check "munged answers on its own socket" wait_for 10 test -S "$work/munge/munge.socket"

echo "== Slurm: a controller and one node on this machine"
node=parvolin-node
cpus=$(nproc)
mkdir -p "$work/ctld" "$work/spool"
cat >"$work/slurm.conf" <<CONF
ClusterName=parvolin
SlurmctldHost=$(hostname -s)(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$work/ctld
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
PlugStackConfig=$work/plugstack.conf
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=parvolin Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
: >"$work/plugstack.conf"
export SLURM_CONF="$work/slurm.conf"
slurmctld -f "$SLURM_CONF" || { tail -20 "$work/slurmctld.log"; exit 1; }
slurmd -f "$SLURM_CONF" -N "$node" || { tail -20 "$work/slurmd.log"; exit 1; }
node_idle() { timeout 5 sinfo -h -N -n "$node" -o %t 2>/dev/null | grep -q '^idle'; }
if ! wait_for 60 node_idle; then
    fail "the node comes up idle"
    tail -20 "$work/slurmctld.log" "$work/slurmd.log" 2>/dev/null || true
    exit 1
fi
pass "the node comes up idle"

echo "== 200 files, a prepared map store"
in="$work/in"
mkdir -p "$in"
fixtures="$source_dir/tests/fixtures"
shapes=("$fixtures/x12/batch/po850.edi" "$fixtures/edifact/batch/orders.edi" "$fixtures/x12/batch/po850-grown.edi"
    "$fixtures/x12/batch/two-interchanges-three-groups.edi")
for i in $(seq -w 1 200); do
    cp "${shapes[$((10#$i % 4))]}" "$in/order $i.edi"
done
export XDG_DATA_HOME="$work/data" HOME="$work"
"$provision" >/dev/null
# The store is prepared once, by a saving run of each kind of file, as an administrator would before the cluster's
# run; then every run leaves it as it is.
"$batch" -input="$in" -output="$work/prepare" >/dev/null || true
"$batch" -input="$in" -output="$work/one-machine" -maps=readonly >"$work/one-machine.log" || true
check "the one-machine run translates the 200 files" grep -q "^Total: 200 files, 200 translated, 0 failed" \
    "$work/one-machine.log"

echo "== A job array of four workers"
cat >"$work/job.sh" <<JOB
#!/bin/sh
#SBATCH --array=0-3
#SBATCH --cpus-per-task=1
#SBATCH --output=$work/worker-%a.log
exec "$batch" -input="$in" -output="$work/cluster" -shard=\$((SLURM_ARRAY_TASK_ID + 1))/4 -maps=readonly -jobs=2
JOB
store=$(sha256sum <"$work/data/ParvolinGui/config.db")
run_array() { timeout 300 sbatch --wait --chdir="$work" "$work/job.sh" >"$work/sbatch.log" 2>&1; }
check "the job array ends" run_array
workers=0
for k in 0 1 2 3; do
    if grep -q "^Total: 50 files, 50 translated, 0 failed" "$work/worker-$k.log" 2>/dev/null; then
        workers=$((workers + 1))
    else
        tail -5 "$work/worker-$k.log" 2>/dev/null || true
    fi
done
check "each worker translated its 50 files" test "$workers" -eq 4
lines=$(cat "$work"/worker-?.log | grep -c ': map "' || true)
check "the workers translated 200 files between them" test "$lines" -eq 200
check "every output equals the one-machine run's" diff -r "$work/one-machine" "$work/cluster"
check "the store stayed as prepared" test "$(sha256sum <"$work/data/ParvolinGui/config.db")" = "$store"

echo "$failures check(s) failed"
[ "$failures" -eq 0 ]
