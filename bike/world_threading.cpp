// The physics step over the worker threads. The physics library steps each island (a bike, or
// bikes touching) as a chain of calls it posts through a threading interface we hand it. Every
// call posted from inside a chain runs on the lane that posted it, after the calls that lane
// posted before: an island is worked out start to end on one thread, in one fixed order, so
// its bodies come out bit for bit the same however many threads there are and whichever lane
// takes it. Islands share no bodies, so lanes need no locks between them; only the few calls
// the step posts from outside any lane (one per lane, and the group that waits for them) go
// through a shared queue.
#include <atomic>
#include <mutex>
#include <vector>

#include "bike/bike_internal.h"
#include "platform/kobl.h"

namespace {

enum { MAX_LANES = 64, BIKES_PER_LANE = 10 };

struct CallWait {
    std::atomic<int32_t> signalled;
};

struct Lane;

struct PostedCall {
    dThreadedCallFunction* function;
    void* context;
    dcallindex_t index;
    // Dependencies still open; while the call runs, one more for the call itself.
    std::atomic<intptr_t> open;
    std::atomic<int32_t> started;
    std::atomic<int32_t> fault;
    PostedCall* dependent;
    int* summary_fault;
    CallWait* wait;
    Lane* home;
    PostedCall* next_free;
};

// One lane of a step: the calls it has made ready, in the order it made them, and the call
// records it recycles. A lane runs on one thread at a time.
struct Lane {
    std::vector<PostedCall*> ready;
    size_t next_ready;
    PostedCall* free_calls;
};

struct MutexGroup {
    std::mutex* mutexes;
};

struct WorldThreading {
    Lane lanes[MAX_LANES];
    int32_t lane_count;
    // Calls posted from outside any lane, and records freed outside their own lane.
    std::mutex shared_lock;
    std::vector<PostedCall*> shared_ready;
    size_t next_shared;
    PostedCall* shared_free;
};

WorldThreading threading;
thread_local Lane* current_lane;

PostedCall* take_call_record(void) {
    Lane* lane = current_lane;
    PostedCall* call = NULL;
    if (lane && lane->free_calls) {
        call = lane->free_calls;
        lane->free_calls = call->next_free;
    } else {
        std::lock_guard<std::mutex> hold(threading.shared_lock);
        if (threading.shared_free) {
            call = threading.shared_free;
            threading.shared_free = call->next_free;
        }
    }
    if (!call) call = new PostedCall();
    call->home = lane;
    return call;
}

void free_call_record(PostedCall* call) {
    Lane* lane = current_lane;
    if (lane && call->home == lane) {
        call->next_free = lane->free_calls;
        lane->free_calls = call;
        return;
    }
    std::lock_guard<std::mutex> hold(threading.shared_lock);
    call->next_free = threading.shared_free;
    threading.shared_free = call;
}

void make_ready(PostedCall* call) {
    Lane* lane = current_lane;
    if (lane) {
        lane->ready.push_back(call);
        return;
    }
    std::lock_guard<std::mutex> hold(threading.shared_lock);
    threading.shared_ready.push_back(call);
}

PostedCall* next_ready_call(Lane* lane) {
    if (lane->next_ready < lane->ready.size()) return lane->ready[lane->next_ready++];
    lane->ready.clear();
    lane->next_ready = 0;
    std::lock_guard<std::mutex> hold(threading.shared_lock);
    if (threading.next_shared < threading.shared_ready.size())
        return threading.shared_ready[threading.next_shared++];
    return NULL;
}

// Closes count of the call's open dependencies; a call that has not started becomes ready
// when none are left, one that has run is complete, and so on up its dependents.
void close_dependencies(PostedCall* call, intptr_t count) {
    while (call) {
        int32_t started = call->started.load(std::memory_order_acquire);
        if (call->open.fetch_sub(count, std::memory_order_acq_rel) != count) return;
        if (!started) {
            make_ready(call);
            return;
        }
        int32_t fault = call->fault.load(std::memory_order_relaxed);
        if (call->summary_fault) *call->summary_fault = fault;
        PostedCall* dependent = call->dependent;
        CallWait* wait = call->wait;
        free_call_record(call);
        if (wait) wait->signalled.store(1, std::memory_order_release);
        if (dependent && fault) dependent->fault.store(1, std::memory_order_relaxed);
        call = dependent;
        count = 1;
    }
}

void run_call(PostedCall* call) {
    call->open.store(1, std::memory_order_relaxed);
    call->started.store(1, std::memory_order_release);
    if (!call->function(call->context, call->index, (dCallReleaseeID)call))
        call->fault.store(1, std::memory_order_relaxed);
    close_dependencies(call, 1);
}

void run_lane(void* context, int32_t index, int32_t worker) {
    (void)context;
    (void)worker;
    Lane* lane = &threading.lanes[index];
    current_lane = lane;
    while (PostedCall* call = next_ready_call(lane)) run_call(call);
    current_lane = NULL;
}

// ---- The interface the physics library calls -----------------------------------------------

dMutexGroupID alloc_mutex_group(dThreadingImplementationID, dmutexindex_t count,
                                const char* const*) {
    MutexGroup* group = new MutexGroup;
    group->mutexes = new std::mutex[count];
    return (dMutexGroupID)group;
}

void free_mutex_group(dThreadingImplementationID, dMutexGroupID id) {
    MutexGroup* group = (MutexGroup*)id;
    delete[] group->mutexes;
    delete group;
}

void lock_group_mutex(dThreadingImplementationID, dMutexGroupID id, dmutexindex_t index) {
    ((MutexGroup*)id)->mutexes[index].lock();
}

void unlock_group_mutex(dThreadingImplementationID, dMutexGroupID id, dmutexindex_t index) {
    ((MutexGroup*)id)->mutexes[index].unlock();
}

dCallWaitID alloc_call_wait(dThreadingImplementationID) {
    CallWait* wait = new CallWait;
    wait->signalled.store(0);
    return (dCallWaitID)wait;
}

void reset_call_wait(dThreadingImplementationID, dCallWaitID id) {
    ((CallWait*)id)->signalled.store(0);
}

void free_call_wait(dThreadingImplementationID, dCallWaitID id) {
    delete (CallWait*)id;
}

void post_call(dThreadingImplementationID, int* summary_fault, dCallReleaseeID* out_releasee,
               ddependencycount_t dependencies, dCallReleaseeID dependent, dCallWaitID wait,
               dThreadedCallFunction* function, void* context, dcallindex_t index, const char*) {
    PostedCall* call = take_call_record();
    call->function = function;
    call->context = context;
    call->index = index;
    call->open.store((intptr_t)dependencies, std::memory_order_relaxed);
    call->started.store(0, std::memory_order_relaxed);
    call->fault.store(0, std::memory_order_relaxed);
    call->dependent = (PostedCall*)dependent;
    call->summary_fault = summary_fault;
    call->wait = (CallWait*)wait;
    if (out_releasee) *out_releasee = (dCallReleaseeID)call;
    if (dependencies == 0) make_ready(call);
}

void alter_call_dependencies(dThreadingImplementationID, dCallReleaseeID releasee,
                             ddependencychange_t change) {
    PostedCall* call = (PostedCall*)releasee;
    if (change > 0)
        call->open.fetch_add((intptr_t)change, std::memory_order_acq_rel);
    else if (change < 0)
        close_dependencies(call, (intptr_t)-change);
}

// The step waits here for its islands: every lane runs on the worker pool until no call is
// left; the last one completes the group the wait belongs to.
void wait_call(dThreadingImplementationID, int* out_status, dCallWaitID id,
               const dThreadedWaitTime*, const char*) {
    CallWait* wait = (CallWait*)id;
    if (!wait->signalled.load(std::memory_order_acquire))
        kobl_workers_run(run_lane, NULL, threading.lane_count);
    {
        std::lock_guard<std::mutex> hold(threading.shared_lock);
        threading.shared_ready.clear();
        threading.next_shared = 0;
    }
    if (!wait->signalled.load(std::memory_order_acquire))
        kobl_log("physics step: a posted call never completed\n");
    if (out_status) *out_status = 1;
}

unsigned retrieve_thread_count(dThreadingImplementationID) {
    return (unsigned)threading.lane_count;
}

int preallocate_calls(dThreadingImplementationID, ddependencycount_t) {
    return 1;
}

const dThreadingFunctionsInfo functions = {sizeof(dThreadingFunctionsInfo),
                                           alloc_mutex_group,
                                           free_mutex_group,
                                           lock_group_mutex,
                                           unlock_group_mutex,
                                           alloc_call_wait,
                                           reset_call_wait,
                                           free_call_wait,
                                           post_call,
                                           alter_call_dependencies,
                                           wait_call,
                                           retrieve_thread_count,
                                           preallocate_calls};

} // namespace

void bike_step_world(dReal step_length, int32_t bikes) {
    // Every lane posts each island's calls once per lane and wakes a thread: below about ten
    // bikes a lane, the waking costs more than the lane gives.
    int32_t lanes = bikes / BIKES_PER_LANE;
    int32_t workers = kobl_workers_count();
    if (lanes > workers) lanes = workers;
    if (lanes > MAX_LANES) lanes = MAX_LANES;
    if (lanes < 1) lanes = 1;
    // A new world has no limit on its island threads (0): the limit set here marks a world
    // already handed the lanes it has.
    if (dWorldGetStepIslandsProcessingMaxThreadCount(physics_world) != (unsigned)lanes) {
        // One lane steps through the library's own serial path, without any posted call.
        if (lanes > 1)
            dWorldSetStepThreadingImplementation(physics_world, &functions,
                                                 (dThreadingImplementationID)&threading);
        else
            dWorldSetStepThreadingImplementation(physics_world, NULL, NULL);
        dWorldSetStepIslandsProcessingMaxThreadCount(physics_world, (unsigned)lanes);
        threading.lane_count = lanes;
    }
    dWorldStep(physics_world, step_length);
}
