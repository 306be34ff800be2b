-- What a customer group runs at each moment of its visit. A seated group walks to its seat
-- (OnStart, the seat as target), waits for the player at its table (OnArrive), is worked on,
-- pays at the register's queue and leaves; a take-out customer queues at the counter. OnServe,
-- OnCollect and OnClean are the player's lists at the group's table. A served party is "DONE"
-- at the door, which takes its members out of the level.
CustomerLogic =
{
	{ Name = "basic",
	  OnStart = "go_here",
	  OnArrive = "service",
	  OnFullOrderDelivered = "emote[happy, 1]",
	  OnWorking = "working",
	  OnWorkDone = "set_customer[WORK_DONE]",
	  OnPay = "set_customer[WAITING_TO_PAY], go_cashier, paying",
	  OnComplete = "go_exit, set_customer[DONE]",
	  OnFailure = "emote_noheart[angry, 2], play_sound[customer_becomes_angry], go_exit, remove_actor",
	  OnServe = "go_here, activate_obj",
	  OnCollect = "go_here, activate_obj",
	  OnClean = "go_here, activate_obj, set_prop_state[idle]" },
	-- A quick wash: the shampoo first; once it is in, a moment's lather, then the towel is
	-- ordered and the client goes on as a basic client (worked on, pays, leaves).
	{ Name = "env1_wash",
	  OnStart = "go_here",
	  OnArrive = "service",
	  OnFullOrderDelivered = "emote[happy, 1]",
	  OnWorking = "wait[1], next_item, set_logic[basic], service",
	  OnPay = "set_customer[WAITING_TO_PAY], go_cashier, paying",
	  OnComplete = "go_exit, set_customer[DONE]",
	  OnFailure = "emote_noheart[angry, 2], play_sound[customer_becomes_angry], go_exit, remove_actor",
	  OnServe = "go_here, activate_obj",
	  OnCollect = "go_here, activate_obj",
	  OnClean = "go_here, activate_obj, set_prop_state[idle]" },
	-- While every station of its service is taken a client sits on the sofa and waits for one.
	{ Name = "waitlogic",
	  OnStart = "go_here",
	  OnArrive = "wait_service_prop[dirty|cleaning]",
	  OnFailure = "emote_noheart[angry, 2], play_sound[customer_becomes_angry], go_exit, remove_actor" },
	{ Name = "takeout",
	  OnStartTakeout = "go_cashier, service",
	  OnFullOrderDelivered = "emote[happy, 1]",
	  OnPay = "set_customer[WAITING_TO_PAY], paying",
	  OnComplete = "go_exit, set_customer[DONE]",
	  OnFailure = "emote_noheart[angry, 2], play_sound[customer_becomes_angry], go_exit, remove_actor",
	  OnServe = "go_here, activate_obj" },
}
