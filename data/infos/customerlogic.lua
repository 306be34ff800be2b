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
	{ Name = "takeout",
	  OnStartTakeout = "go_cashier, service",
	  OnFullOrderDelivered = "emote[happy, 1]",
	  OnPay = "set_customer[WAITING_TO_PAY], paying",
	  OnComplete = "go_exit, set_customer[DONE]",
	  OnFailure = "emote_noheart[angry, 2], play_sound[customer_becomes_angry], go_exit, remove_actor",
	  OnServe = "go_here, activate_obj" },
}
