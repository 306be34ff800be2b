-- What a customer group runs at each moment of its visit (action lists, filled in later).
CustomerLogic =
{
	{ Name = "basic", OnStart = "", OnArrive = "", OnPay = "", OnComplete = "" },
	{ Name = "takeout", OnStartTakeout = "", OnFullOrderDelivered = "", OnPay = "" },
}
